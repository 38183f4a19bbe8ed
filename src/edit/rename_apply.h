#pragma once

#include "model/audio_file.h"
#include "tools/rename_preview.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>

#include <optional>
#include <vector>

// Renames files in their own folder, one after the other, never overwriting anything.

struct RenameRequest {
    AudioFile* file = nullptr;
    QString new_name;
};

struct RenamedFile {
    AudioFile* file = nullptr;
    QString old_filepath;
    QString old_filename;
};

struct RenameResult {
    std::vector<RenamedFile> done; // renamed and read again, in the order of renaming
    QStringList errors;            // in the order they arose
    int done_count() const { return int(done.size()); }
};

// The disk as the rename rule sees it: a path is taken by anything standing there (a broken
// link too), and "the same path" is the platform's idea of it.
PathView disk_path_view();

// Whether names in `folder` are found in any letter case (a Windows or macOS share, a FAT
// stick), asked of the folder itself: one of its `names` is looked up in another case.
bool folder_folds_case(const QString& folder, const QSet<QString>& names);
using FoldProbe = std::function<bool(const QString& folder, const QSet<QString>& names)>;

// The same, answered from one listing of each folder asked about, taken at the first question
// and kept by the view: a preview asks about every file on each keystroke, and looking up a
// name that is not there costs about as much as listing a large folder. Make a new view for
// each preview. In a folder that folds case (`probe`), a name is taken in any letter case,
// and a change of case alone is the same path.
PathView listed_path_view_with(const FoldProbe& probe);
PathView listed_path_view(); // listed_path_view_with(folder_folds_case)

struct RenameOutcome {
    enum Kind { Done, Taken, Failed } kind = Done;
    QString error; // why it Failed
};

// Renames the file at `from` to `to` in one step, never replacing anything at `to` (Taken).
// Where the system can refuse that itself, it does, so a name taken at the last moment is
// safe too. Where `to` differs in letter case alone and the folder finds it without listing
// it (a folder that folds case: it is the file itself), the file goes through a name of its
// own, and back when the second step is refused.
RenameOutcome rename_in_place(const QString& from, const QString& to);

// For each request in order: refuses a name that is taken ("{new name}: File already
// exists"), renames the file on disk, gives the object its new path and name and reads it
// again. A failed rename leaves file and object as they were ("{name}: {error}"); a failed
// re-read keeps the new name but the file does not count as done.
RenameResult apply_renames(const std::vector<RenameRequest>& requests);
