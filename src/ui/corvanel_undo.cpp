/*
 * Takes back the latest recorded change. The newest record leaves undo_stack and, by its type,
 * goes either to the tag restore or to the rename path; both then refresh the table, bring the tag
 * editor in line and report how many files were restored. With an empty stack, undo falls back to
 * reading the current file from disk again, which drops its unsaved changes.
 */
#include "ui/corvanel.h"

#include "edit/undo_restore.h"
#include "tools/error_report.h"

#include "ui/prompts.h"

#include <QStatusBar>
#include <QTableWidget>

#include <algorithm>

// Builds the record from the files as they are at the call, so it has to run before the change it
// is meant to take back.
void Corvanel::_capture_undo_state(const std::vector<AudioFile*>& files,
                                   const QString& description) {
    push_undo_record(undo_stack, capture_tag_record(files, description));
}

void Corvanel::undo() {
    if (undo_stack.empty()) {
        if (!current_file) {
            statusBar()->showMessage("Nothing to undo");
            return;
        }
        // The row and the editor are filled after the reread, so that they show the values from
        // disk and not the dropped ones.
        reread_from_disk(*current_file);
        update_current_row_in_table();
        load_tag_editor();
        statusBar()->showMessage(
            QString("Reverted unsaved changes: %1").arg(current_file->filename));
        return;
    }

    // Taken off the stack before the restore, so the record is used up even when some files fail:
    // a second undo goes on to the step before.
    const UndoRecord record = std::move(undo_stack.back());
    undo_stack.pop_back();
    if (record.type == "rename") {
        _undo_rename(record);
        return;
    }
    const RestoreResult result = restore_tag_record(record, audio_files, id3_version());
    // Failed files were read back from disk, so their rows show what is written.
    std::vector<AudioFile*> rows = result.restored;
    rows.insert(rows.end(), result.failed.begin(), result.failed.end());
    _update_rows_in_table(rows);
    // Compares by address and is false when there is no current file, so the editor is then left
    // alone.
    const auto has_current = [this](const std::vector<AudioFile*>& files) {
        return current_file &&
               std::find(files.begin(), files.end(), current_file.get()) != files.end();
    };
    // A restored file fills the editor afresh. A failed one goes through reread_current_file
    // instead, which leaves the typing in the editor pending.
    if (has_current(result.restored))
        load_tag_editor();
    else if (has_current(result.failed))
        reread_current_file();
    const int count = int(result.restored.size());
    // Values written after the undone write are kept; the user is told which.
    if (!result.notes.isEmpty())
        prompts().information(this, "Undo",
                              error_report("Changed again since that write, so left as they are:\n",
                                           result.notes, false));
    // Notes alone still count as success and go on to the status message; errors end here, with
    // the count in the dialog instead.
    if (!result.errors.isEmpty()) {
        prompts().warning(this, "Undo Error",
                          error_report(QString("Restored %1 file(s).\n\nErrors:\n").arg(count),
                                       result.errors, false));
        return;
    }
    statusBar()->showMessage(
        QString("Undo: %1 (%2 file(s) restored)").arg(record.description).arg(count));
}

// Unlike the tag path, this refreshes the whole table and reloads the editor for whichever file is
// current, whether or not the record names it.
void Corvanel::_undo_rename(const UndoRecord& record) {
    const RestoreResult result = restore_rename_record(record, audio_files);
    update_file_table();
    if (current_file)
        load_tag_editor();
    const int count = int(result.restored.size());
    if (!result.errors.isEmpty()) {
        prompts().warning(this, "Undo Rename Error",
                          error_report(QString("Restored %1 file(s).\n\nErrors:\n").arg(count),
                                       result.errors, true));
        return;
    }
    statusBar()->showMessage(
        QString("Undo: %1 (%2 file(s) restored)").arg(record.description).arg(count));
}
