/*
 * Previews the repair of tag text that was decoded with the wrong encoding. update_preview()
 * passes the ticked tags, an album key for each file and the chosen encoding to
 * collect_encoding_changes(), which returns the changes and an encoding per file. The changes
 * become both the table rows and repair_data, and the encoding fills an extra last column. Apply
 * is enabled only while there is something to repair.
 */
#include "ui/dialogs/fix_encoding_dialog.h"

#include "tools/case_convert.h"
#include "tools/encoding_changes.h"
#include "tools/encoding_repair.h"
#include "tools/legacy_encodings.h"
#include "ui/dialogs/text_change_rows.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

const QString FixEncodingDialog::NO_CHANGES_TEXT =
    "No mis-decoded text found in the selected tags.";
const QString FixEncodingDialog::DETECT_TEXT = "Detect (one per album)";

// audio_files refers to the caller's vector, which must outlive the dialog; tag_info is a copy.
FixEncodingDialog::FixEncodingDialog(const std::vector<std::shared_ptr<AudioFile>>& audio_files,
                                     const std::vector<TagInfoEntry>& tag_info, QWidget* parent)
    : ToolDialog("Fix Text Encoding", QSize(900, 500), "Apply", parent), audio_files(audio_files),
      tag_info(tag_info) {
    apply_btn = action_btn;

    auto* encoding_group = new QGroupBox("Original Encoding", this);
    auto* encoding_layout = new QHBoxLayout(encoding_group);
    encoding_combo = new QComboBox(encoding_group);
    // The detect entry carries a null string as its data and the others carry their own name.
    // update_preview() reads this data, not the label, so the label can be reworded freely.
    encoding_combo->addItem(DETECT_TEXT, QString());
    for (const QString& name : legacy_encoding_names())
        encoding_combo->addItem(name, name);
    encoding_layout->addWidget(encoding_combo);
    auto* hint = new QLabel("Text is read back as the bytes it was decoded from and decoded "
                            "again. Values that read correctly are left as they are.",
                            encoding_group);
    hint->setWordWrap(true);
    // The stretch of 1 gives the spare width to the hint, which wraps, and leaves the combo box at
    // its own size.
    encoding_layout->addWidget(hint, 1);
    add_options(encoding_group);

    auto* tags_group = new QGroupBox("Target Tags", this);
    auto* tags_layout = new QHBoxLayout(tags_group);
    for (const TagInfoEntry& info : this->tag_info) {
        if (!case_tool_offers(info.name))
            continue; // numbers and dates are never anything but ASCII
        auto* box = new QCheckBox(info.label, tags_group);
        box->setChecked(true);
        tags_layout->addWidget(box);
        tag_checkboxes.insert(info.name, box);
        connect(box, &QCheckBox::toggled, this, &FixEncodingDialog::update_preview);
    }
    add_options(tags_group);

    preview_table->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    preview_table->setColumnCount(5);
    preview_table->setHorizontalHeaderLabels({"Filename", "Tag", "Before", "After", "Encoding"});

    // Connected after the items are added: the first addItem() moves the index from -1 to 0 and
    // would otherwise start a preview before the tag boxes and columns exist.
    connect(encoding_combo, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &FixEncodingDialog::update_preview);
    update_preview();
    finish_keyboard(encoding_combo);
}

void FixEncodingDialog::update_preview() {
    std::vector<const TagInfoEntry*> ticked;
    for (const TagInfoEntry& info : tag_info)
        if (const QCheckBox* box = tag_checkboxes.value(info.name); box && box->isChecked())
            ticked.push_back(&info);
    // Empty for the detect entry, which leaves the choice of encoding to the collector.
    const QString forced = encoding_combo->currentData().toString();
    EncodingChanges found = collect_encoding_changes(
        int(audio_files.size()), int(ticked.size()),
        [&](int file, int tag) { return audio_files[size_t(file)]->get_tag(ticked[tag]->key); },
        [&](int file) {
            const AudioFile& f = *audio_files[size_t(file)];
            // The key takes in the folder as well as the album tag: for "/music/a/01.mp3" the
            // folder part is "/music/a". Two albums with the same title in different folders are
            // thus told apart by what is passed.
            return album_key(QFileInfo(f.filepath).path(), f.get_tag("album"));
        },
        forced);
    // Only the changes are moved out. found.encodings stays intact and is still needed for the
    // last column.
    const TextChangeRows rows = text_change_rows(std::move(found.changes), audio_files, ticked);

    repair_data = tag_value_changes(*rows.changes, audio_files, ticked);
    if (rows.count() == 0 && !audio_files.empty()) {
        show_preview_message(NO_CHANGES_TEXT);
    } else {
        fill_preview(rows.count(), [rows, encodings = found.encodings](int row) {
            PreviewRow cells = rows.cells(row);
            // `encodings` is indexed by file, not by row, so all rows of one file show the same
            // encoding. The callback holds its own copy, as `found` is gone once this method
            // returns.
            cells.push_back(preview_cell(encodings[rows.change(row).file]));
            return cells;
        });
        // Done for listed changes only; with the message row showing, the column widths are left
        // alone.
        share_columns_width();
    }
    apply_btn->setEnabled(!repair_data.empty());
}
