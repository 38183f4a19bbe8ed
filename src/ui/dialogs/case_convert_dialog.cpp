/*
 * Previews a change of letter case over the ticked tags of all loaded files. Every change of an
 * option leads to update_preview(), which collects the values that would differ, stores them in
 * convert_data, fills the table and then fits its columns. When nothing would change, a message
 * row takes the place of the list, and _fit_columns() treats that layout separately. Apply is
 * enabled only while convert_data holds something.
 */
#include "ui/dialogs/case_convert_dialog.h"

#include "tools/text_changes.h"
#include "ui/dialogs/text_change_rows.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

// Also measured by _fit_columns() to find the width the message row needs.
const QString CaseConvertDialog::NO_CHANGES_TEXT =
    "No changes needed for the selected tags and conversion type.";

// audio_files is kept as a reference, so the caller's vector must outlive the dialog. tag_info is
// copied, so pointers to its entries stay good for the dialog's life.
CaseConvertDialog::CaseConvertDialog(const std::vector<std::shared_ptr<AudioFile>>& audio_files,
                                     const std::vector<TagInfoEntry>& tag_info, QWidget* parent)
    : ToolDialog("Case Conversion", QSize(800, 500), "Apply", parent), audio_files(audio_files),
      tag_info(tag_info) {
    apply_btn = action_btn;

    auto* options = new QWidget(this);
    auto* options_layout = new QHBoxLayout(options);
    options_layout->setContentsMargins(0, 0, 0, 0);

    auto* type_group = new QGroupBox("Conversion Type", options);
    auto* type_layout = new QVBoxLayout(type_group);
    type_button_group = new QButtonGroup(this);
    title_case_radio = new QRadioButton("Title Case (Each Word Capitalized)", type_group);
    upper_radio = new QRadioButton("UPPER CASE", type_group);
    lower_radio = new QRadioButton("lower case", type_group);
    title_case_radio->setChecked(true);
    // The ids 0, 1 and 2 are cast straight to CaseMode in _mode(), so the order of this list must
    // follow the order of that enum.
    int id = 0;
    for (QRadioButton* radio : {title_case_radio, upper_radio, lower_radio}) {
        type_button_group->addButton(radio, id++);
        type_layout->addWidget(radio);
    }
    options_layout->addWidget(type_group);

    auto* tags_group = new QGroupBox("Target Tags", options);
    auto* tags_layout = new QVBoxLayout(tags_group);
    for (const TagInfoEntry& info : this->tag_info) {
        if (!case_tool_offers(info.name))
            continue;
        auto* box = new QCheckBox(info.label, tags_group);
        // Ticked before the connection is made, otherwise the starting ticks would run previews
        // while the table has no columns yet.
        box->setChecked(case_tool_ticks_at_start(info.name));
        tags_layout->addWidget(box);
        tag_checkboxes.insert(info.name, box);
        connect(box, &QCheckBox::toggled, this, &CaseConvertDialog::update_preview);
    }
    options_layout->addWidget(tags_group);
    add_options(options);

    // The user sizes these columns; each preview shares the table's width among them once.
    preview_table->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    preview_table->setColumnCount(4);
    preview_table->setHorizontalHeaderLabels({"Filename", "Tag", "Before", "After"});

    // idClicked comes from a user's click. Code that calls setChecked() on a radio button must
    // call update_preview() itself.
    connect(type_button_group, &QButtonGroup::idClicked, this, &CaseConvertDialog::update_preview);
    update_preview();
    finish_keyboard(title_case_radio);
}

// checkedId() is -1 when no button is checked; that is raised to 0, the id of the title case
// button.
CaseMode CaseConvertDialog::_mode() const {
    return CaseMode(std::max(0, type_button_group->checkedId()));
}

// The leading :: reaches the free function, which this method's own name hides.
QString CaseConvertDialog::convert_case(const QString& text) const {
    return ::convert_case(text, _mode());
}

void CaseConvertDialog::update_preview() {
    std::vector<const TagInfoEntry*> ticked;
    // Tags that got no checkbox give a null pointer here and are passed over. The order of
    // tag_info is kept.
    for (const TagInfoEntry& info : tag_info)
        if (const QCheckBox* box = tag_checkboxes.value(info.name); box && box->isChecked())
            ticked.push_back(&info);
    const CaseMode mode = _mode();
    // The `tag` index counts within `ticked`, not within tag_info: if only the second and fourth
    // tags are ticked, they are 0 and 1. The same vector must therefore go to all the calls that
    // read these changes.
    const TextChangeRows rows = text_change_rows(
        collect_case_changes(
            int(audio_files.size()), int(ticked.size()),
            [&](int file, int tag) { return audio_files[size_t(file)]->get_tag(ticked[tag]->key); },
            mode),
        audio_files, ticked);

    convert_data = tag_value_changes(*rows.changes, audio_files, ticked);
    // With no change (and files loaded) a single message row says so, across all columns.
    if (rows.count() == 0 && !audio_files.empty())
        show_preview_message(NO_CHANGES_TEXT);
    else
        fill_preview(rows.count(), [rows](int row) { return rows.cells(row); });
    // Has to follow the filling, because it looks at the first cell's span to tell the message
    // from a list.
    _fit_columns();
    apply_btn->setEnabled(!convert_data.empty());
}

void CaseConvertDialog::showEvent(QShowEvent* event) {
    ToolDialog::showEvent(event);
    // The first preview was measured before the dialog had its style and font.
    _fit_columns();
}

// Ordinary rows share the table's width. The message case sets each width itself, since a
// heading-wide table could cut the text off.
void CaseConvertDialog::_fit_columns() {
    QHeaderView* header = preview_table->horizontalHeader();
    const int columns = preview_table->columnCount();
    if (columns == 0)
        return;
    if (preview_table->columnSpan(0, 0) == 1) {
        share_columns_width();
        return;
    }
    // The message row spans every column: the columns keep to their headings, and the last
    // one widens until the whole message shows.
    int total = 0;
    for (int c = 0; c < columns; ++c) {
        // The size is read back after resizing, so the total counts what the header really gave
        // and not what was asked for.
        header->resizeSection(c, header->sectionSizeHint(c));
        total += header->sectionSize(c);
    }
    // The text plus the margins a cell keeps on either side, and the grid line.
    const int margin =
        preview_table->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, preview_table);
    const int needed =
        preview_table->fontMetrics().horizontalAdvance(NO_CHANGES_TEXT) + 2 * (margin + 1) + 1;
    // With a margin of 2 and a text 300 pixels wide, `needed` is 300 + 2 * 3 + 1 = 307. If the
    // headings take 280, the last column grows by 27; if they take 307 or more, it stays as it is.
    if (total < needed)
        header->resizeSection(columns - 1, header->sectionSize(columns - 1) + needed - total);
}
