#include "ui/corvanel.h"

#include "tools/error_report.h"
#include "ui/write_failures.h"

#include "model/tag_vocabulary.h"
#include "ui/prompts.h"

#include <QHash>
#include <QStatusBar>
#include <QTableWidget>

#include <algorithm>

void Corvanel::_capture_undo_state(const std::vector<AudioFile*>& files,
                                   const QString& description) {
    UndoRecord record;
    record.description = description;
    record.files.reserve(files.size());
    // The files of one album mostly share their cover. Each distinct cover (by fingerprint)
    // is read from disk once and its bytes are shared by the entries, instead of one read and
    // one copy per file; a batch of a thousand tracks would otherwise hold a thousand copies.
    QHash<QByteArray, QByteArray> covers;
    for (AudioFile* file : files) {
        TagUndoFile entry;
        entry.filepath = file->filepath;
        const QByteArray fingerprint = file->cover_fingerprint();
        const auto known = covers.constFind(fingerprint);
        if (fingerprint.isEmpty() || known == covers.constEnd()) {
            entry.cover_art = file->get_cover_art_data();
            // A read that failed is no answer for the other files with this cover.
            if (!fingerprint.isEmpty() && entry.cover_art)
                covers.insert(fingerprint, *entry.cover_art);
        } else {
            entry.cover_art = known.value();
        }
        for (const auto& info : TAG_INFO())
            entry.tags.emplace_back(info.key, file->get_tag(info.key));
        record.files.push_back(std::move(entry));
    }
    push_undo_record(undo_stack, std::move(record));
}

void Corvanel::undo() {
    if (undo_stack.empty()) {
        if (!current_file) {
            statusBar()->showMessage("Nothing to undo");
            return;
        }
        reread_from_disk(*current_file);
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
    // Failed files were read back from disk, so their rows show what is written.
    std::vector<AudioFile*> rows = result.restored;
    rows.insert(rows.end(), result.failed.begin(), result.failed.end());
    _update_rows_in_table(rows);
    const auto has_current = [this](const std::vector<AudioFile*>& files) {
        return current_file &&
               std::find(files.begin(), files.end(), current_file.get()) != files.end();
    };
    if (has_current(result.restored))
        load_tag_editor();
    else if (has_current(result.failed))
        reread_current_file(*this);
    const int count = int(result.restored.size());
    if (!result.errors.isEmpty()) {
        prompts().warning(this, "Undo Error",
                          error_report(QString("Restored %1 file(s).\n\nErrors:\n").arg(count),
                                       result.errors, false));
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
        prompts().warning(this, "Undo Rename Error",
                          error_report(QString("Restored %1 file(s).\n\nErrors:\n").arg(count),
                                       result.errors, true));
        return;
    }
    statusBar()->showMessage(
        QString("Undo: %1 (%2 file(s) restored)").arg(record.description).arg(count));
}
