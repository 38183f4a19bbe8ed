/*
 * Converts in both directions between finished writes and undo: record_of_writes keeps the old and
 * new values of each write, and restore_plan turns such a record into changes that put the old
 * values back. restore_tag_record runs that plan through the apply loop. Exact entries also carry
 * the values the command left behind, so a tag or cover edited since then is kept and not
 * overwritten.
 */
#include "edit/undo_restore.h"

#include <QHash>

UndoRecord record_of_writes(const std::vector<WrittenFile>& written, const QString& description) {
    UndoRecord record;
    record.description = description;
    record.files.reserve(written.size());
    QHash<QByteArray, QByteArray> covers; // fingerprint -> the one copy of its bytes
    for (const WrittenFile& w : written) {
        TagUndoFile entry;
        entry.filepath = w.filepath;
        entry.exact = true;
        for (const WrittenTag& t : w.tags) {
            // `tags` and `after` grow together: write_change later pairs them by index.
            entry.tags.emplace_back(t.key, t.before);
            entry.after.push_back(t.after);
        }
        entry.cover_recorded = w.cover_changed;
        if (w.cover_changed) {
            entry.cover_known = w.cover_before_known;
            entry.cover_fingerprint = w.cover_before_fingerprint;
            entry.cover_after_fingerprint = w.cover_after_fingerprint;
            if (w.cover_before) {
                auto it = covers.constFind(w.cover_before_fingerprint);
                if (it == covers.constEnd())
                    it = covers.insert(w.cover_before_fingerprint, *w.cover_before);
                // QByteArray copies share their buffer, so ten entries with the same 2 MB cover
                // hold those bytes once.
                entry.cover_art = it.value();
            }
        }
        record.files.push_back(std::move(entry));
    }
    return record;
}

std::vector<FileChange> restore_plan(const UndoRecord& record,
                                     const std::vector<std::shared_ptr<AudioFile>>& loaded) {
    // Holds plain pointers owned by `loaded`, and so does the plan, which must not outlive those
    // files. If two files share a path, the later one is used.
    QHash<QString, AudioFile*> by_path;
    for (const auto& f : loaded)
        by_path.insert(f->filepath, f.get());
    std::vector<FileChange> plan;
    plan.reserve(record.files.size());
    for (const TagUndoFile& entry : record.files) {
        AudioFile* file = by_path.value(entry.filepath);
        if (!file)
            continue;
        FileChange change{file, entry.tags, std::nullopt, {}};
        if (entry.exact) {
            change.raw = true;
            // If the command turned "Rock" into "Pop", the tag goes back to "Rock" only while it
            // still reads "Pop"; a later "Jazz" stays.
            change.only_if = entry.after;
            if (entry.cover_recorded && entry.cover_known) {
                change.cover = CoverEdit{entry.cover_art, std::nullopt};
                change.cover_only_if = entry.cover_after_fingerprint;
            }
        } else if (entry.cover_known && file->cover_fingerprint() != entry.cover_fingerprint) {
            // Such an entry has no after values to check, so the cover is compared here, and an
            // equal one is left out of the change.
            change.cover = CoverEdit{entry.cover_art, std::nullopt};
        }
        plan.push_back(std::move(change));
    }
    return plan;
}

RestoreResult restore_tag_record(const UndoRecord& record,
                                 const std::vector<std::shared_ptr<AudioFile>>& loaded,
                                 int id3v2_version) {
    ApplyOptions options;
    options.id3v2_version = id3v2_version;
    const ApplyResult applied = apply_plan(restore_plan(record, loaded), options);
    RestoreResult result{applied.done, applied.notes, applied.failed, applied.errors};
    return result;
}
