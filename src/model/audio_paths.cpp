#include "model/audio_paths.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

bool has_audio_extension(const QString& path) {
    const QString lower = path.toLower();
    return lower.endsWith(".wav") || lower.endsWith(".flac") || lower.endsWith(".m4a") ||
           lower.endsWith(".mp3");
}

namespace {

void walk(const QString& folder, bool sort_names, QStringList& out) {
    const QDir dir(folder);
    if (!dir.isReadable())
        return;
    const QDir::Filters hidden = QDir::Hidden | QDir::System;
    QStringList names = dir.entryList(QDir::Files | hidden, QDir::Unsorted);
    if (sort_names)
        std::sort(names.begin(), names.end(),
                  [](const QString& a, const QString& b) { return a.toUcs4() < b.toUcs4(); });
    for (const QString& name : names)
        if (has_audio_extension(name))
            out << dir.filePath(name);
    const QFileInfoList subdirs =
        dir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | hidden, QDir::Unsorted);
    for (const QFileInfo& sub : subdirs)
        if (!sub.isSymLink())
            walk(dir.filePath(sub.fileName()), sort_names, out);
}

} // namespace

QStringList audio_files_in_folder(const QString& folder, bool sort_names) {
    QStringList out;
    walk(folder, sort_names, out);
    return out;
}

QStringList audio_files_from_arguments(const QStringList& arguments) {
    QStringList out;
    for (const QString& arg : arguments) {
        const QFileInfo info(arg);
        if (info.isFile() && has_audio_extension(arg))
            out << arg;
        else if (info.isDir())
            out << audio_files_in_folder(arg, false);
    }
    return out;
}
