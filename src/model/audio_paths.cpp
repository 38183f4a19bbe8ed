/*
 * Picks audio files by the ending of their name, and gathers them from folders and command-line
 * arguments.
 */
#include "model/audio_paths.h"

#include "model/folder_walk.h"
#include "model/local_names.h"

bool has_audio_extension(const QString& path) {
    const QString lower = shown_path(path).toLower();
    return lower.endsWith(".wav") || lower.endsWith(".flac") || lower.endsWith(".m4a") ||
           lower.endsWith(".mp3");
}

QStringList audio_files_in_folder(const QString& folder, bool sort_names) {
    FolderWalk walk;
    walk.sort_names = sort_names;
    return walk.run(folder);
}

QStringList audio_files_from_arguments(const QStringList& arguments) {
    QStringList out;
    for (const QString& arg : arguments) {
        const PathKind kind = path_kind(arg);
        // The kind is tested first, so a folder named "x.mp3" is still searched, while a file with
        // another ending matches neither branch and is dropped.
        if (kind == PathKind::File && has_audio_extension(arg))
            out << arg;
        else if (kind == PathKind::Folder)
            out << audio_files_in_folder(arg, false);
    }
    return out;
}
