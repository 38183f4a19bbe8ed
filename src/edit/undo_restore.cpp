#include "edit/undo_restore.h"

#include <QHash>

std::vector<FileChange> restore_plan(const UndoRecord& record,
                                     const std::vector<std::shared_ptr<AudioFile>>& loaded) {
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
        if (entry.cover_known && file->cover_fingerprint() != entry.cover_fingerprint)
            change.cover = CoverEdit{entry.cover_art, std::nullopt};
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
    return RestoreResult{applied.done, applied.failed, applied.errors};
}
