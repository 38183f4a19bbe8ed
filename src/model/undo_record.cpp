#include "model/undo_record.h"

#include "model/tag_vocabulary.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <exception>

UndoRecord capture_tag_record(const std::vector<AudioFile*>& files, const QString& description) {
    UndoRecord record;
    record.description = description;
    record.files.reserve(files.size());
    for (AudioFile* file : files) {
        TagUndoFile entry;
        entry.filepath = file->filepath;
        entry.cover_art = file->get_cover_art_data();
        for (const auto& info : TAG_INFO())
            entry.tags.emplace_back(info.key, file->get_tag(info.key));
        record.files.push_back(std::move(entry));
    }
    return record;
}

void push_undo_record(std::vector<UndoRecord>& stack, UndoRecord record) {
    stack.push_back(std::move(record));
    while (stack.size() > static_cast<size_t>(MAX_UNDO_RECORDS))
        stack.erase(stack.begin());
}

RestoreResult restore_tag_record(const UndoRecord& record,
                                 const std::vector<std::shared_ptr<AudioFile>>& loaded,
                                 int id3v2_version) {
    QHash<QString, AudioFile*> by_path;
    for (const auto& f : loaded)
        by_path.insert(f->filepath, f.get());
    RestoreResult result;
    for (const TagUndoFile& entry : record.files) {
        AudioFile* file = by_path.value(entry.filepath);
        if (!file)
            continue;
        try {
            for (const auto& [key, value] : entry.tags)
                file->set_tag(key, value);
            file->set_cover_art_data(entry.cover_art);
            file->save(id3v2_version);
            file->load();
            result.restored.push_back(file);
        } catch (const std::exception& e) {
            result.errors << QString("%1: %2").arg(file->filename, failure_text(e));
            result.failed.push_back(file);
            // The recorded values did not reach the disk; holding them in memory would let
            // the row or a later save of another tag pass them off as written.
            try {
                file->load();
            } catch (const std::exception&) {
                // Gone from disk: nothing better to show than what the object holds.
            }
        }
    }
    return result;
}

QString normalized_path_case(const QString& path) {
#ifdef Q_OS_WIN
    return QDir::toNativeSeparators(QDir::cleanPath(path)).toLower();
#else
    return path;
#endif
}

RestoreResult restore_rename_record(const UndoRecord& record,
                                    const std::vector<std::shared_ptr<AudioFile>>& loaded) {
    QSet<const AudioFile*> present;
    for (const auto& f : loaded)
        present.insert(f.get());
    RestoreResult result;
    for (const RenameUndoFile& entry : record.renames) {
        AudioFile* file = entry.audio_file.get();
        if (!file || !present.contains(file))
            continue;
        const bool same_file =
            normalized_path_case(entry.old_filepath) == normalized_path_case(file->filepath);
        if (!same_file && QFileInfo::exists(entry.old_filepath)) {
            result.errors << QString("%1: File already exists").arg(entry.old_filename);
            continue;
        }
        try {
            if (file->filepath != entry.old_filepath) {
                QFile disk(file->filepath);
                if (!disk.rename(entry.old_filepath))
                    throw AudioFileError(disk.errorString());
            }
            file->filepath = entry.old_filepath;
            file->filename = entry.old_filename;
            file->load();
            result.restored.push_back(file);
        } catch (const std::exception& e) {
            result.errors << QString("%1: %2").arg(file->filename, failure_text(e));
        }
    }
    return result;
}
