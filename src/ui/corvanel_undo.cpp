#include "ui/corvanel.h"

#include "ui/prompts.h"

#include <QStatusBar>
#include <QTableWidget>

#include <algorithm>
#include <iostream>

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
        try {
            current_file->load();
        } catch (const std::exception& e) {
            std::cerr << "Could not re-read " << current_file->filepath.toStdString() << ": "
                      << e.what() << std::endl;
        }
        update_current_row_in_table();
        load_tag_editor();
        statusBar()->showMessage(
            QString("Reverted unsaved changes: %1").arg(current_file->filename));
        return;
    }

    const UndoRecord record = std::move(undo_stack.back());
    undo_stack.pop_back();
    if (record.type == "rename") {
        _undo_rename(record);
        return;
    }
    const RestoreResult result = restore_tag_record(record, audio_files, id3_version());
    _update_rows_in_table(result.restored);
    if (current_file && std::find(result.restored.begin(), result.restored.end(),
                                  current_file.get()) != result.restored.end())
        load_tag_editor();
    const int count = int(result.restored.size());
    if (!result.errors.isEmpty()) {
        prompts().warning(this, "Undo Error",
                          QString("Restored %1 file(s).\n\nErrors:\n").arg(count) +
                              result.errors.mid(0, 5).join("\n"));
        return;
    }
    statusBar()->showMessage(
        QString("Undo: %1 (%2 file(s) restored)").arg(record.description).arg(count));
}

void Corvanel::_undo_rename(const UndoRecord& record) {
    const RestoreResult result = restore_rename_record(record, audio_files);
    update_file_table();
    if (current_file)
        load_tag_editor();
    const int count = int(result.restored.size());
    if (!result.errors.isEmpty()) {
        QString text = QString("Restored %1 file(s).\n\nErrors:\n").arg(count) +
                       result.errors.mid(0, 5).join("\n");
        if (result.errors.size() > 5)
            text += QString("\n... and %1 more errors").arg(result.errors.size() - 5);
        prompts().warning(this, "Undo Rename Error", text);
        return;
    }
    statusBar()->showMessage(
        QString("Undo: %1 (%2 file(s) restored)").arg(record.description).arg(count));
}
