#include "edit/rename_apply.h"

#include "model/undo_record.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#endif

namespace {

bool path_taken(const QString& path) {
#ifdef Q_OS_WIN
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
#else
    // One lstat: the preview asks this for every file on each keystroke.
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
#endif
}

// The names in `folder` as the platform compares them; none when it cannot be listed.
std::optional<QSet<QString>> list_names(const QString& folder) {
    if (!QFileInfo(folder).isDir())
        return std::nullopt;
    QSet<QString> names;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        it.next();
#ifdef Q_OS_WIN
        names.insert(it.fileName().toLower());
#else
        names.insert(it.fileName());
#endif
    }
    return names;
}

} // namespace

PathView disk_path_view() {
    return {path_taken, normalized_path_case};
}

PathView listed_path_view() {
    auto folders = std::make_shared<QHash<QString, std::optional<QSet<QString>>>>();
    const auto exists = [folders](const QString& path) {
        const int cut = rename_target_path(path, QString()).size();
        const QString folder = path.left(cut);
        auto known = folders->find(folder);
        if (known == folders->end())
            known = folders->insert(folder, list_names(cut > 0 ? folder : QStringLiteral(".")));
        if (!known.value())
            return path_taken(path); // unreadable folder: ask about the one name
#ifdef Q_OS_WIN
        return known.value()->contains(path.mid(cut).toLower());
#else
        return known.value()->contains(path.mid(cut));
#endif
    };
    return {exists, normalized_path_case};
}

std::optional<QString> rename_in_place(const QString& from, const QString& to) {
#ifdef Q_OS_WIN
    // Without MOVEFILE_REPLACE_EXISTING nothing is replaced; a change of letter case alone
    // is allowed.
    if (MoveFileExW(reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(from).utf16()),
                    reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(to).utf16()), 0))
        return std::nullopt;
    return qt_error_string(int(GetLastError()));
#else
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    int result = -1;
#if defined(Q_OS_LINUX) && defined(RENAME_NOREPLACE)
    // Refused by the kernel itself when something appeared at the target meanwhile.
    result =
        renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE);
    if (result != 0 && (errno == EINVAL || errno == ENOSYS))
        result = std::rename(source.constData(), target.constData()); // no support here
#else
    result = std::rename(source.constData(), target.constData());
#endif
    if (result == 0)
        return std::nullopt;
    return QString::fromLocal8Bit(std::strerror(errno));
#endif
}

RenameResult apply_renames(const std::vector<RenameRequest>& requests) {
    const PathView disk = disk_path_view();
    RenameResult result;
    for (const RenameRequest& request : requests) {
        AudioFile& file = *request.file;
        const QString target = rename_target_path(file.filepath, request.new_name);
        if (disk.normalize(target) != disk.normalize(file.filepath) && disk.exists(target)) {
            result.errors << QString("%1: File already exists").arg(request.new_name);
            continue;
        }
        const RenamedFile before{&file, file.filepath, file.filename};
        if (const auto error = rename_in_place(file.filepath, target)) {
            result.errors << QString("%1: %2").arg(file.filename, *error);
            continue;
        }
        file.filepath = target;
        file.filename = request.new_name;
        try {
            file.load();
        } catch (const std::exception& e) {
            result.errors << QString("%1: %2").arg(file.filename, failure_text(e));
            continue;
        }
        result.done.push_back(before);
    }
    return result;
}
