#pragma once

#include <QString>

#include <functional>
#include <vector>

// Which files a rename would change, and which of those it must refuse.

enum class RenameStatus {
    Unchanged, // the new name is the current one
    Rename,    // changed and free
    Invalid,   // the pattern could not be filled for this file
    Conflict,  // another file would get the same name, or the name is taken on disk
};

// The status's word in scripts: "unchanged", "rename", "invalid", "conflict".
QString rename_status_word(RenameStatus status);

struct RenameCandidate {
    QString current_path;
    QString current_name;
    QString new_name; // "" when the pattern could not be filled
};

// How the disk is seen, so the rule is tested without one.
struct PathView {
    std::function<bool(const QString& path)> exists; // a file, folder or anything else
    // The platform's idea of "the same path": folded case and separators on Windows.
    std::function<QString(const QString& path)> normalize;
};

// The path `new_name` gets beside the file at `current_path`.
QString rename_target_path(const QString& current_path, const QString& new_name);

// One status per candidate, in order. Changed names that equal each other ignoring case
// conflict wherever their files lie; a changed name that is taken on disk conflicts unless
// it is the file's own path (a case-only change on Windows). Swaps and cycles are therefore
// refused: the second file's current name is taken when the first one would move.
std::vector<RenameStatus> rename_statuses(const std::vector<RenameCandidate>& candidates,
                                          const PathView& disk);

int count_status(const std::vector<RenameStatus>& statuses, RenameStatus status);
