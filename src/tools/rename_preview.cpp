/*
 * Decides for each candidate whether its rename may go ahead, without touching a file.
 * rename_statuses makes two passes: the first settles empty and unchanged names and counts the
 * others by folded name, the second turns a Rename into a Conflict when that count or the disk
 * speaks against it.
 */
#include "tools/rename_preview.h"

#include <QHash>

QString rename_status_word(RenameStatus status) {
    switch (status) {
    case RenameStatus::Unchanged:
        return "unchanged";
    case RenameStatus::Rename:
        return "rename";
    case RenameStatus::Invalid:
        return "invalid";
    case RenameStatus::Conflict:
        return "conflict";
    }
    return QString();
}

QString rename_target_path(const QString& current_path, const QString& new_name) {
    const int slash = current_path.lastIndexOf('/');
#ifdef Q_OS_WIN
    const int cut = qMax(slash, current_path.lastIndexOf('\\'));
#else
    const int cut = slash;
#endif
    // Keeping `cut + 1` characters keeps the separator: "/m/a.mp3" with "b.mp3" gives "/m/b.mp3".
    return cut < 0 ? new_name : current_path.left(cut + 1) + new_name;
}

std::vector<RenameStatus> rename_statuses(const std::vector<RenameCandidate>& candidates,
                                          const PathView& disk) {
    std::vector<RenameStatus> statuses;
    statuses.reserve(candidates.size());
    QHash<QString, int> uses; // changed names folded to lower case
    uses.reserve(int(candidates.size()));
    for (const RenameCandidate& c : candidates) {
        if (c.new_name.isEmpty()) {
            statuses.push_back(RenameStatus::Invalid);
        } else if (c.new_name == c.current_name) {
            statuses.push_back(RenameStatus::Unchanged);
        } else {
            statuses.push_back(RenameStatus::Rename);
            ++uses[c.new_name.toLower()];
        }
    }
    // A second pass, because the counts must be complete: new names "A.mp3" and "a.mp3" share one
    // key with count 2, and the earlier one has to be refused too.
    for (size_t i = 0; i < candidates.size(); ++i) {
        if (statuses[i] != RenameStatus::Rename)
            continue;
        const RenameCandidate& c = candidates[i];
        if (uses.value(c.new_name.toLower()) > 1) {
            statuses[i] = RenameStatus::Conflict;
            continue;
        }
        const QString target = rename_target_path(c.current_path, c.new_name);
        // The paths are compared first, so a file does not conflict with itself.
        if (disk.normalize(target) != disk.normalize(c.current_path) && disk.exists(target))
            statuses[i] = RenameStatus::Conflict;
    }
    return statuses;
}

int count_status(const std::vector<RenameStatus>& statuses, RenameStatus status) {
    int n = 0;
    for (RenameStatus s : statuses)
        n += s == status;
    return n;
}
