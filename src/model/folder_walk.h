#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// The search of a folder tree for audio files, spread over threads because on a network share
// every listing is a round trip the threads can wait for together.
struct FolderWalk {
    // With `sort_names` the names within one folder are taken in code-point order, otherwise
    // in the order the file system lists them.
    bool sort_names = true;
    // Runs on the calling thread before the walk and about every `tick_ms` with the number of audio
    // files found so far; returning false stops the walk, which then gives nothing and sets
    // `stopped`.
    std::function<bool(int found)> tick;
    int tick_ms = 50;
    int threads = 0; // 0: enough to keep a share busy
    // Take the entry type the listing gives; false treats every entry as of unknown type, as
    // some file systems list them, so that path can be checked on any disk.
    bool trust_entry_types = true;
    bool stopped = false;

    // Every audio file in `folder` and below, each folder before its subfolders, subfolders in
    // the order the file system lists them. Symbolic links to folders are not followed (a
    // link cycle would never end) and unreadable folders are passed over. Paths are the folder
    // joined with names; a file whose name, or a folder on the way, is not valid UTF-8 is given
    // as a refused path (model/local_names.h), so whoever opens it reports it instead of
    // reaching a lookalike.
    QStringList run(const QString& folder);
};
