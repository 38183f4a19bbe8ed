#include "edit/rename_apply.h"

#include "model/undo_record.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRandomGenerator>
#include <QSet>

#include <algorithm>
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

struct FolderNames {
    QSet<QString> names; // folded to lower case where the folder folds case
    bool folds_case = false;
};

QString folded(const QString& name) {
    return name.toCaseFolded();
}

// The names in `folder` as the platform compares them; none when it cannot be listed.
std::optional<FolderNames> list_names(const QString& folder, const FoldProbe& probe) {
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
    FolderNames out;
    out.folds_case = probe(folder, names);
    if (out.folds_case)
        for (const QString& name : names)
            out.names.insert(folded(name));
    else
        out.names = std::move(names);
    return out;
}

#ifndef Q_OS_WIN
// `name` is found in `folder` though the folder does not list it: another name in another
// letter case. Asked this way, not by inode numbers, which some shares make up per name.
bool found_but_not_listed(const QString& folder, const QString& name, const QSet<QString>& names) {
    return !names.contains(name) && path_taken(QDir(folder).filePath(name));
}

bool listed(const QString& folder, const QString& name) {
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        it.next();
        if (it.fileName() == name)
            return true;
    }
    return false;
}
#endif

} // namespace

PathView disk_path_view() {
    return {path_taken, normalized_path_case};
}

bool folder_folds_case(const QString& folder, const QSet<QString>& names) {
#ifdef Q_OS_WIN
    Q_UNUSED(folder);
    Q_UNUSED(names);
    return true;
#else
    // One name with letters is looked up in the other case: found only where the folder
    // folds case. A folder listing both forms does not. ASCII letters only: every such
    // system folds those, not all of them fold the others alike.
    for (const QString& name : names) {
        const QString other = name.toUpper() != name ? name.toUpper() : name.toLower();
        const bool ascii =
            std::all_of(name.begin(), name.end(), [](QChar c) { return c.unicode() < 0x80; });
        if (other == name || !ascii)
            continue;
        return found_but_not_listed(folder, other, names);
    }
    return false;
#endif
}

PathView listed_path_view() {
    return listed_path_view_with(folder_folds_case);
}

PathView listed_path_view_with(const FoldProbe& probe) {
    auto folders = std::make_shared<QHash<QString, std::optional<FolderNames>>>();
    const auto folder_of = [folders, probe](const QString& path, int cut) {
        const QString folder = path.left(cut);
        auto known = folders->find(folder);
        if (known == folders->end())
            known =
                folders->insert(folder, list_names(cut > 0 ? folder : QStringLiteral("."), probe));
        return known.value();
    };
    const auto exists = [folder_of](const QString& path) {
        const int cut = rename_target_path(path, QString()).size();
        const std::optional<FolderNames> known = folder_of(path, cut);
        if (!known)
            return path_taken(path); // unreadable folder: ask about the one name
        const QString name = path.mid(cut);
        if (known->folds_case)
            return known->names.contains(folded(name));
#ifdef Q_OS_WIN
        return known->names.contains(name.toLower());
#else
        return known->names.contains(name);
#endif
    };
    const auto normalize = [folder_of](const QString& path) {
        const int cut = rename_target_path(path, QString()).size();
        const std::optional<FolderNames> known = folder_of(path, cut);
        if (known && known->folds_case)
            return normalized_path_case(path.left(cut)) + folded(path.mid(cut));
        return normalized_path_case(path);
    };
    return {exists, normalize};
}

namespace {

RenameOutcome rename_once(const QString& from, const QString& to) {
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

} // namespace

RenameOutcome rename_in_place(const QString& from, const QString& to) {
    const RenameOutcome direct = rename_once(from, to);
#ifdef Q_OS_WIN
    return direct;
#else
    // A folder that folds case finds `to` already there when it differs from `from` in
    // case alone and is not listed: it is the file itself, and a name of its own lets it
    // take the new case.
    const int cut = rename_target_path(from, QString()).size();
    if (direct.kind != RenameOutcome::Taken || from == to || from.left(cut) != to.left(cut) ||
        folded(from) != folded(to) || listed(from.left(cut), to.mid(cut)))
        return direct;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString aside = from.left(cut) + QStringLiteral(".corvanel-rename-%1")
                                                   .arg(QRandomGenerator::global()->generate(), 8,
                                                        16, QLatin1Char('0'));
        const RenameOutcome first = rename_once(from, aside);
        if (first.kind == RenameOutcome::Taken)
            continue;
        if (first.kind == RenameOutcome::Failed)
            return first;
        const RenameOutcome second = rename_once(aside, to);
        if (second.kind != RenameOutcome::Done)
            rename_once(aside, from); // its own name is free: nothing took it meanwhile
        return second;
    }
    return direct;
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
