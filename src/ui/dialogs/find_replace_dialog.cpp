/*
 * Previews a plain text replacement over the ticked tags of all loaded files. Each edit of either
 * text, the case option or a tag box runs update_preview(), which collects the values that would
 * differ. The table and replace_data are both made from that one collection, so what is shown is
 * what get_replace_data() hands over. An empty search text empties both and disables the button.
 */
#include "ui/dialogs/find_replace_dialog.h"

#include "tools/find_replace.h"
#include "tools/text_changes.h"
#include "ui/dialogs/text_change_rows.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

// The caller's file vector is held by reference and must outlive the dialog, while tag_info is a
// copy. No preview is made here, as the search box starts empty and there is nothing to look for.
FindReplaceDialog::FindReplaceDialog(const std::vector<std::shared_ptr<AudioFile>>& audio_files,
                                     const std::vector<TagInfoEntry>& tag_info, QWidget* parent)
    : ToolDialog("Find & Replace", QSize(800, 500), "Replace All", parent),
      audio_files(audio_files), tag_info(tag_info) {
    apply_btn = action_btn;

    auto* texts = new QWidget(this);
    auto* texts_layout = new QHBoxLayout(texts);
    texts_layout->setContentsMargins(0, 0, 0, 0);
    auto* find_group = new QGroupBox("Find", texts);
    auto* find_layout = new QVBoxLayout(find_group);
    find_input = new QLineEdit(find_group);
    find_input->setPlaceholderText("Text to find");
    find_layout->addWidget(find_input);
    case_sensitive_cb = new QCheckBox("Case sensitive", find_group);
    find_layout->addWidget(case_sensitive_cb);
    texts_layout->addWidget(find_group);
    auto* replace_group = new QGroupBox("Replace with", texts);
    auto* replace_layout = new QVBoxLayout(replace_group);
    replace_input = new QLineEdit(replace_group);
    replace_input->setPlaceholderText("Replacement text (empty to delete)");
    replace_layout->addWidget(replace_input);
    texts_layout->addWidget(replace_group);
    add_options(texts);

    auto* tags_group = new QGroupBox("Target Tags", this);
    auto* tags_layout = new QHBoxLayout(tags_group);
    // Every tag gets a box, numbers and dates included, and starts ticked. The tick comes before
    // the connection so that building the boxes does not start previews.
    for (const TagInfoEntry& info : this->tag_info) {
        auto* box = new QCheckBox(info.label, tags_group);
        box->setChecked(true);
        tags_layout->addWidget(box);
        tag_checkboxes.insert(info.name, box);
        connect(box, &QCheckBox::toggled, this, &FindReplaceDialog::update_preview);
    }
    add_options(tags_group);

    preview_table->setColumnCount(4);
    preview_table->setHorizontalHeaderLabels({"Filename", "Tag", "Before", "After"});

    // textChanged also fires when code sets the text, so the preview follows every keystroke and
    // every setText() that alters it.
    connect(find_input, &QLineEdit::textChanged, this, &FindReplaceDialog::update_preview);
    connect(replace_input, &QLineEdit::textChanged, this, &FindReplaceDialog::update_preview);
    connect(case_sensitive_cb, &QCheckBox::toggled, this, &FindReplaceDialog::update_preview);
    finish_keyboard(find_input);
}

void FindReplaceDialog::update_preview() {
    // Both texts are used exactly as typed: spaces around them count.
    const QString find = find_input->text();
    if (find.isEmpty()) {
        // Nothing stays that the button could still hand over.
        replace_data.clear();
        clear_preview();
        apply_btn->setEnabled(false);
        return;
    }
    // May be empty, which deletes the matches: finding " (Live)" turns "Song (Live)" into "Song".
    const QString replacement = replace_input->text();
    const bool case_sensitive = case_sensitive_cb->isChecked();

    std::vector<const TagInfoEntry*> ticked;
    // Pointers into the tag_info member, in its order; the `tag` index below is a position in this
    // list.
    for (const TagInfoEntry& info : tag_info)
        if (const QCheckBox* box = tag_checkboxes.value(info.name); box && box->isChecked())
            ticked.push_back(&info);

    const TextChangeRows rows = text_change_rows(
        collect_text_changes(
            int(audio_files.size()), int(ticked.size()),
            [&](int file, int tag) { return audio_files[size_t(file)]->get_tag(ticked[tag]->key); },
            [&](const QString& value) {
                return replace_text(value, find, replacement, case_sensitive);
            }),
        audio_files, ticked);

    // Has to use the same audio_files and `ticked` as the collection above, because a change
    // refers to its file and tag by index.
    replace_data = tag_value_changes(*rows.changes, audio_files, ticked);
    // `rows` is captured by value because rows may be made after this method has returned. When
    // nothing matches, the table is simply empty, without a message.
    fill_preview(rows.count(), [rows](int row) { return rows.cells(row); });
    apply_btn->setEnabled(!replace_data.empty());
}
