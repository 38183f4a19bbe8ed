/*
 * Lets one form edit several selected files at once and writes the result back to them. Entering
 * this state drops the current file, fills each field with the value the files share or with a
 * placeholder where they differ, and brings up the clear buttons. Typing then collects names in
 * batch_modified_tags and the clear buttons collect them in clear_tags; apply_to_selected_files
 * turns both sets into one plan for run_plan. enable_all_tag_fields empties the sets again and
 * goes with hiding the info row, because that row's visibility is what _batch_mode reads.
 */
#include "ui/corvanel.h"

#include "text/tag_vocabulary.h"
#include "tools/batch_edit.h"
#include "ui/prompts.h"
#include "ui/selection_rows.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QTableWidget>

#include <memory>

namespace {

const char* const kFilenameStyle = "color: #666; background-color: #f0f0f0;";
const char* const kClearStyle = "color: #d32f2f; font-size: 11px;";
const char* const kUndoClearStyle = "color: #1976d2; font-size: 11px;";
const char* const kMarkedFieldStyle = "background-color: #ffcdd2; color: #d32f2f;";

// Keeps the order of the rows and drops those outside the list, so the result can be shorter than
// rows: {0, 7} with three files loaded gives one pointer. The pointers are borrowed and hold only
// while something still owns the files.
std::vector<AudioFile*> files_at(const std::vector<std::shared_ptr<AudioFile>>& list,
                                 const std::vector<int>& rows) {
    std::vector<AudioFile*> files;
    files.reserve(rows.size());
    for (int row : rows)
        if (row >= 0 && size_t(row) < list.size())
            files.push_back(list[size_t(row)].get());
    return files;
}

} // namespace

void Corvanel::_enter_batch_mode(const std::vector<int>& rows) {
    current_file.reset();
    // Has to come before the loads below. It blanks the fields, the cover and the file
    // information; run after them it would wipe the common values just filled in.
    clear_tag_editor();
    batch_info_label->setText(QString("%1 files selected").arg(rows.size()));
    _show_batch_info();
    load_batch_common_values(rows);
    disable_individual_fields();
    save_btn->setText("Save to Selected Files");
    load_batch_cover_art(rows);
    statusBar()->showMessage(
        QString("%1 files selected - Enter common values and click \"Save to Selected Files\"")
            .arg(rows.size()));
}

void Corvanel::load_batch_common_values(const std::vector<int>& rows) {
    batch_modified_tags.clear();
    batch_initial_values.clear();
    const std::vector<AudioFile*> files = files_at(audio_files, rows);
    // Held until the function returns. Without them each setText and clear would reach
    // on_tag_changed, and a field filled from the files would count as typed and be saved to all
    // of them.
    std::vector<std::unique_ptr<QSignalBlocker>> blockers;
    for (QLineEdit* field : qAsConst(tag_inputs))
        blockers.push_back(std::make_unique<QSignalBlocker>(field));

    QStringList values;
    values.reserve(int(files.size()));
    for (const auto& info : TAG_INFO()) {
        QLineEdit* field = tag_inputs.value(info.name);
        if (!field)
            continue;
        values.clear();
        for (const AudioFile* file : files)
            values << file->get_tag(info.key);
        const std::optional<QString> common = common_text(values);
        // Remembered so that toggle_clear_tag can undo a mark. Two files with "A" and "A" store
        // "A"; "A" and "B" store the placeholder, which stands for differing values and is never
        // put in as text.
        batch_initial_values.insert(info.name, common ? *common : MIXED_PLACEHOLDER);
        if (common) {
            field->setText(*common);
            field->setPlaceholderText(QString());
            // setText leaves the cursor at the end, which would scroll a long value so that its
            // beginning is out of sight.
            field->setCursorPosition(0);
        } else {
            field->clear();
            field->setPlaceholderText(MIXED_PLACEHOLDER);
        }
        field->setStyleSheet(QString());
    }
    if (QLineEdit* name = tag_inputs.value("Filename")) {
        values.clear();
        for (const AudioFile* file : files)
            values << file->filename;
        // Files of the same name in different folders show that name.
        if (const std::optional<QString> common = common_text(values)) {
            name->setText(*common);
        } else {
            name->clear();
            name->setPlaceholderText(QString("%1 files").arg(rows.size()));
        }
        name->setCursorPosition(0);
    }
}

void Corvanel::_show_batch_info() {
    batch_info_widget->show();
}

void Corvanel::_hide_batch_info() {
    batch_info_widget->hide();
}

// Leaves the fields themselves enabled and only shows the clear buttons, which
// enable_all_tag_fields hides again.
void Corvanel::disable_individual_fields() {
    for (QPushButton* button : qAsConst(clear_buttons))
        button->show();
}

// Ends batch editing for the fields: marks, typed names and remembered values are all forgotten.
// The text is left alone, so a caller that wants it gone or replaced also runs clear_tag_editor or
// load_tag_editor. None of these calls changes text, so no signal blockers are needed.
void Corvanel::enable_all_tag_fields() {
    clear_tags.clear();
    batch_modified_tags.clear();
    batch_initial_values.clear();
    for (auto it = tag_inputs.cbegin(); it != tag_inputs.cend(); ++it) {
        it.value()->setEnabled(true);
        it.value()->setStyleSheet(it.key() == "Filename" ? kFilenameStyle : "");
        it.value()->setPlaceholderText(QString());
    }
    for (QPushButton* button : qAsConst(clear_buttons)) {
        button->setText("Clear");
        button->setStyleSheet(kClearStyle);
        button->hide();
    }
}

// First press marks the tag for removal, second press takes the mark back. Filename has no clear
// button, so the check below turns it away.
void Corvanel::toggle_clear_tag(const QString& name) {
    QLineEdit* field = tag_inputs.value(name);
    QPushButton* button = clear_buttons.value(name);
    if (!field || !button)
        return;
    // The program's own change of the text is no typing.
    const QSignalBlocker blocker(field);
    if (!clear_tags.contains(name)) {
        clear_tags.insert(name);
        // Only a sign for the user. What is removed is decided by clear_tags, and the disabled
        // field keeps the sign from being edited.
        field->setText("[CLEAR]");
        field->setPlaceholderText(QString());
        field->setEnabled(false);
        field->setStyleSheet(kMarkedFieldStyle);
        button->setText("Undo");
        button->setStyleSheet(kUndoClearStyle);
        return;
    }
    clear_tags.remove(name);
    field->setEnabled(true);
    field->setStyleSheet(QString());
    // Goes back to what the files held when they were loaded. With "A" loaded, "B" typed and then
    // a mark and its undo, the field shows "A" again and the save leaves this tag alone.
    if (_batch_mode() && batch_initial_values.contains(name)) {
        const QString initial = batch_initial_values.value(name);
        if (initial == MIXED_PLACEHOLDER) {
            field->clear();
            field->setPlaceholderText(MIXED_PLACEHOLDER);
        } else {
            field->setText(initial);
            field->setCursorPosition(0);
        }
        // Whatever was typed before the mark goes with it.
        batch_modified_tags.remove(name);
    } else {
        field->clear();
    }
    button->setText("Clear");
    button->setStyleSheet(kClearStyle);
}

void Corvanel::_on_batch_tag_changed(const QString& name) {
    QLineEdit* field = tag_inputs.value(name);
    if (!field || name == "Filename")
        return;
    // Only the name is noted. The text is read from the field at save time, so the last state of
    // the typing counts.
    batch_modified_tags.insert(name);
    // An emptied field now means "remove the tag", not "leave the differing values".
    field->setPlaceholderText(QString());
}

void Corvanel::apply_to_selected_files() {
    const std::vector<int> rows = rows_in_selection_order(file_table);
    if (rows.size() <= 1)
        return;
    std::vector<BatchTagSlot> slots;
    for (const auto& info : TAG_INFO()) {
        const QLineEdit* field = tag_inputs.value(info.name);
        // A tag without a field still gets a slot, with the flag false, so that a missing field
        // can be told from an empty one.
        slots.push_back({info.name, info.key, field != nullptr, field ? field->text() : QString()});
    }
    const BatchChanges changes = batch_changes(slots, batch_modified_tags, clear_tags);
    if (changes.empty()) {
        prompts().warning(this, "No Changes",
                          "Please enter a tag value or mark tags for clearing.");
        return;
    }
    const int count = int(rows.size());
    if (!ask_yes(this, "Confirm Save", batch_confirm_text(count, changes), QMessageBox::No))
        return;

    // The rows are from before the question, so the files written are the ones the user was asked
    // about.
    const std::vector<AudioFile*> files = files_at(audio_files, rows);
    std::vector<std::pair<QString, QString>> tags = changes.set;
    // A cleared tag travels as an empty value beside the set ones, so every file gets the same
    // single list of tags.
    for (const QString& key : changes.clear)
        tags.emplace_back(key, QString());
    std::vector<FileChange> plan;
    plan.reserve(files.size());
    for (AudioFile* file : files)
        plan.push_back({file, tags, std::nullopt, {}});
    const ApplyResult result =
        run_plan(plan, QString("Batch save (%1 files)").arg(files.size()), false);
    const int saved = result.done_count();
    const QStringList& errors = result.errors;

    // The outcome is already held in result, so the form can be reset before the messages. Leaving
    // batch state takes all of these steps: the row hidden, the sets emptied and the button
    // renamed.
    clear_tag_editor();
    _hide_batch_info();
    enable_all_tag_fields();
    save_btn->setText("Save");
    file_table->clearSelection();

    // A run that was stopped without errors gets no success box, only the count in the status bar.
    if (!errors.isEmpty())
        prompts().warning(this, "Save Completed with Errors",
                          batch_error_text(saved, count, errors));
    else if (!result.stopped)
        prompts().information(this, "Success", QString("Successfully saved %1 files!").arg(saved));
    // Counts what reached the disk, so a partly failed save does not read as complete.
    statusBar()->showMessage(QString("Saved %1 files").arg(saved));
}
