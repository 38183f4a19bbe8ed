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

RenameOutcome rename_in_place(const QString& from, const QString& to) {
#ifdef Q_OS_WIN
    // Without MOVEFILE_REPLACE_EXISTING nothing is replaced; a change of letter case alone
    // is allowed.
    if (MoveFileExW(reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(from).utf16()),
                    reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(to).utf16()), 0))
        return {};
    const DWORD code = GetLastError();
    if (code == ERROR_ALREADY_EXISTS || code == ERROR_FILE_EXISTS)
        return {RenameOutcome::Taken, QString()};
    return {RenameOutcome::Failed, qt_error_string(int(code))};
#else
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    int result = -1;
    bool checked_by_kernel = false;
#if defined(Q_OS_LINUX) && defined(RENAME_NOREPLACE)
    result =
        renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE);
    checked_by_kernel = result == 0 || (errno != EINVAL && errno != ENOSYS);
#endif
    if (!checked_by_kernel) {
        // No refusal from the system here: look first, then rename.
        if (path_taken(to))
            return {RenameOutcome::Taken, QString()};
        result = std::rename(source.constData(), target.constData());
    }
    if (result == 0)
        return {};
    if (errno == EEXIST)
        return {RenameOutcome::Taken, QString()};
    return {RenameOutcome::Failed, QString::fromLocal8Bit(std::strerror(errno))};
#endif
}

RenameResult apply_renames(const std::vector<RenameRequest>& requests) {
    RenameResult result;
    for (const RenameRequest& request : requests) {
        AudioFile& file = *request.file;
        const QString target = rename_target_path(file.filepath, request.new_name);
        const RenamedFile before{&file, file.filepath, file.filename};
        // Nothing standing at the target is replaced, unless it is this very file under
        // another letter case (Windows).
        const RenameOutcome outcome = rename_in_place(file.filepath, target);
        if (outcome.kind == RenameOutcome::Taken) {
            result.errors << QString("%1: File already exists").arg(request.new_name);
            continue;
        }
        if (outcome.kind == RenameOutcome::Failed) {
            result.errors << QString("%1: %2").arg(file.filename, outcome.error);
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
