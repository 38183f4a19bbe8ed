#include "model/undo_record.h"

#include "model/cover_image.h"
#include "text/tag_vocabulary.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <exception>

UndoRecord capture_tag_record(const std::vector<AudioFile*>& files, const QString& description) {
    UndoRecord record;
    record.description = description;
    record.files.reserve(files.size());
    // The files of one album mostly share their cover. Each distinct cover (by the fingerprint
    // the file holds in memory) is read from disk once and its bytes are shared by the
    // entries, instead of one read and one copy per file.
    struct Read {
        QByteArray bytes;
        QByteArray fingerprint; // of the bytes as read
    };
    QHash<QByteArray, Read> covers;
    for (AudioFile* file : files) {
        TagUndoFile entry;
        entry.filepath = file->filepath;
        const QByteArray in_memory = file->cover_fingerprint();
        if (!in_memory.isEmpty()) {
            auto known = covers.constFind(in_memory);
            if (known == covers.constEnd()) {
                if (const std::optional<QByteArray> bytes = file->get_cover_art_data())
                    known = covers.insert(
                        in_memory,
                        {*bytes, cover_fingerprint_of(bytes->constData(), bytes->size())});
            }
            if (known != covers.constEnd()) {
                entry.cover_art = known->bytes;
                entry.cover_fingerprint = known->fingerprint;
            } else {
                // The file has a picture, but it could not be read (or has gone since the
                // file was loaded): unknown, not "no picture". Not remembered, so the next
                // file with this cover tries its own read.
                entry.cover_known = false;
            }
        }
        for (const auto& info : TAG_INFO())
            entry.tags.emplace_back(info.key, file->get_tag(info.key));
        record.files.push_back(std::move(entry));
    }
    return record;
}

void keep_only_files(UndoRecord& record, const std::vector<AudioFile*>& kept) {
    QSet<QString> paths;
    for (const AudioFile* file : kept)
        paths.insert(file->filepath);
    record.files.erase(
        std::remove_if(record.files.begin(), record.files.end(),
                       [&](const TagUndoFile& f) { return !paths.contains(f.filepath); }),
        record.files.end());
}

void push_undo_record(std::vector<UndoRecord>& stack, UndoRecord record) {
    stack.push_back(std::move(record));
    while (stack.size() > static_cast<size_t>(MAX_UNDO_RECORDS))
        stack.erase(stack.begin());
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
