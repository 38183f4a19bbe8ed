#include "model/audio_paths.h"

#include "model/local_names.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <utility>
#include <vector>

#ifndef Q_OS_WIN
#include <dirent.h>
#include <sys/stat.h>
#endif

bool has_audio_extension(const QString& path) {
    const QString lower = shown_path(path).toLower();
    return lower.endsWith(".wav") || lower.endsWith(".flac") || lower.endsWith(".m4a") ||
           lower.endsWith(".mp3");
}

namespace {

struct FolderEntries {
    std::vector<std::pair<QString, QString>> files; // name as text, path
    QStringList folders;                            // in the order the system lists them
};

#ifdef Q_OS_WIN
FolderEntries list_folder(const QString& folder) {
    FolderEntries out;
    const QDir dir(folder);
    if (!dir.isReadable())
        return out;
    const QDir::Filters hidden = QDir::Hidden | QDir::System;
    for (const QString& name : dir.entryList(QDir::Files | hidden, QDir::Unsorted))
        out.files.emplace_back(name, dir.filePath(name));
    for (const QFileInfo& sub :
         dir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | hidden, QDir::Unsorted))
        if (!sub.isSymLink())
            out.folders << dir.filePath(sub.fileName());
    return out;
}
#else
// Read by bytes, since a name may not be valid UTF-8: such a name, or any name inside a folder
// whose own name is one, becomes a refused path, never the text of another file's name.
FolderEntries list_folder(const QString& folder) {
    FolderEntries out;
    const QByteArray bytes = local_path_bytes(folder);
    DIR* dir = ::opendir(bytes.constData());
    if (!dir)
        return out;
    const bool folder_is_text = !is_refused_path(folder);
    const QDir text_dir(folder_is_text ? folder : QString());
    const QByteArray prefix = bytes.endsWith('/') ? bytes : bytes + '/';
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name == "." || name == "..")
            continue;
        const QByteArray child = prefix + name;
        bool is_folder = entry->d_type == DT_DIR;
        if (entry->d_type == DT_UNKNOWN || entry->d_type == DT_LNK) {
            struct stat st;
            if (::lstat(child.constData(), &st) == 0 && S_ISDIR(st.st_mode))
                is_folder = true;
            // A link to a folder is neither walked (a cycle would never end) nor a file.
            else if (::stat(child.constData(), &st) == 0 && S_ISDIR(st.st_mode))
                continue;
        }
        const QString text = QFile::decodeName(name);
        const QString path = folder_is_text && local_bytes_round_trip(name)
                                 ? text_dir.filePath(text)
                                 : path_from_local_bytes(child);
        if (is_folder)
            out.folders << path;
        else
            out.files.emplace_back(text, path);
    }
    ::closedir(dir);
    return out;
}
#endif

void walk(const QString& folder, bool sort_names, QStringList& out) {
    FolderEntries entries = list_folder(folder);
    if (sort_names)
        std::stable_sort(
            entries.files.begin(), entries.files.end(),
            [](const auto& a, const auto& b) { return a.first.toUcs4() < b.first.toUcs4(); });
    for (const auto& [name, path] : entries.files)
        if (has_audio_extension(name))
            out << path;
    for (const QString& sub : entries.folders)
        walk(sub, sort_names, out);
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
        const PathKind kind = path_kind(arg);
        if (kind == PathKind::File && has_audio_extension(arg))
            out << arg;
        else if (kind == PathKind::Folder)
            out << audio_files_in_folder(arg, false);
    }
    return out;
}
