#pragma once

#include "model/audio_file.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

// What Undo can take back: the ten tag values and the first picture of files (a tag record),
// or the names files had before a rename (a rename record).

struct TagUndoFile {
    QString filepath; // found again by exact path
    // The values before. A snapshot (capture_tag_record) holds the ten file tag keys in
    // TAG_INFO order as get_tag shows them; a record of a write holds only the tags the write
    // changed, in their stored forms (raw_tag).
    std::vector<std::pair<QString, QString>> tags;
    // For a record of a write: what the write left in each tag of `tags`. Undo writes a tag
    // back only where it still holds that, so a later change by anybody else stays. Empty for
    // a snapshot, whose undo writes back every recorded value the file no longer holds.
    std::vector<QString> after;
    bool exact = false; // a record of a write, not a snapshot
    // Whether the cover is part of the record: a write that left the cover alone has none.
    bool cover_recorded = true;
    std::optional<QByteArray> cover_art; // none: the file had no picture
    // False when the file had a picture that could not be read at capture. A failed read is
    // no answer to "which cover", so undo leaves the pictures alone rather than delete them.
    bool cover_known = true;
    // cover_fingerprint_of the recorded bytes, empty for none. Undo writes the cover back
    // only where the file's cover now differs from it, so a file whose cover the command did
    // not change keeps every picture it has.
    QByteArray cover_fingerprint;
    // For a record of a write that changed the cover: the fingerprint it left ("" for none).
    QByteArray cover_after_fingerprint;
};

struct RenameUndoFile {
    // Shared so the identity check cannot be fooled by a new file at a freed address.
    std::shared_ptr<AudioFile> audio_file;
    QString old_filepath;
    QString old_filename;
};

struct UndoRecord {
    QString type; // "rename" for a rename record, empty for a tag record
    QString description;
    std::vector<TagUndoFile> files;      // tag record
    std::vector<RenameUndoFile> renames; // rename record
};

constexpr int MAX_UNDO_RECORDS = 20;

// The in-memory state of `files` now, in the given order. Files that share a cover share one
// read of it and one copy of its bytes.
UndoRecord capture_tag_record(const std::vector<AudioFile*>& files, const QString& description);

// Drops the entries of files not in `kept` (compared by path), for a run that stopped before
// it reached them: undoing it must not write files it never changed.
void keep_only_files(UndoRecord& record, const std::vector<AudioFile*>& kept);

// Appends and drops the oldest records beyond MAX_UNDO_RECORDS.
void push_undo_record(std::vector<UndoRecord>& stack, UndoRecord record);

// What undoing a record did. Tag records are written back by restore_tag_record
// (edit/undo_restore.h), through the apply loop every many-file write goes through.
struct RestoreResult {
    std::vector<AudioFile*> restored;
    // "{file name}: {tag} changed since; left as it is": values another write put there
    // after the undone one, which undo does not overwrite.
    QStringList notes;
    std::vector<AudioFile*> failed; // read back from disk, so they hold what is written
    QStringList errors;             // "{file name}: {error text}", every one
};

// Gives the files their old names back. Never overwrites: a file standing at an old path
// that is not the file itself is reported as "File already exists".
RestoreResult restore_rename_record(const UndoRecord& record,
                                    const std::vector<std::shared_ptr<AudioFile>>& loaded);

// The platform's idea of "the same path" (case and separators on Windows, exact elsewhere).
QString normalized_path_case(const QString& path);
