#pragma once

#include "model/audio_file.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

// What became of one path given to the loader.
struct LoadResult {
    enum class Outcome {
        Opened,   // `file` holds it
        Failed,   // it did not open; `error` is the AudioFileError text
        Empty,    // screened: an empty path
        Missing,  // screened: nothing exists under the path
        Present,  // screened: exists, and the caller holds it already, so it was not opened
        NotAudio, // screened: not one of the four audio extensions
    };
    QString path;
    Outcome outcome = Outcome::Failed;
    // Built on one worker and not touched there again once handed over; nobody else holds it.
    std::shared_ptr<AudioFile> file;
    QString error;
};

// Opens files on worker threads, one per core or more where reads wait on a share, and hands the
// results to the calling thread in the order of the paths. Reading a file is almost all waiting for
// TagLib to parse it, so this is where a big list gains from every core; everything else stays on
// the caller's thread. An AudioFile is made by exactly one worker and belongs to the caller from
// the moment it is handed over.
class ParallelLoader {
public:
    struct Options {
        // The checks the window makes before it opens a path, in its order: an empty path,
        // a path naming nothing, a path in `held`, a path without an audio extension. Without
        // `screen` every path is opened and any problem is a failure with its reason.
        bool screen = false;
        QSet<QString> held; // read by every worker, so it must not change during `run`
        // Runs on the worker right after the path was handled, while the result is still the
        // worker's alone: work on the file that the caller wants in parallel too.
        std::function<void(int index, LoadResult& result)> on_worker;
        // Keep each file open from its load through `on_worker` (model/held_read.h), so what
        // on_worker reads of it costs no second open.
        bool hold_open = false;
        int threads = 0; // 0: as reading_threads (model/reading_threads.h) sizes them
    };
    // Called on the calling thread before each result is handed over and about every
    // `tick_ms` while it waits for one; returning false stops the load there.
    using Tick = std::function<bool(int next)>;
    using Deliver = std::function<void(int index, LoadResult& result)>;

    // Returns how many results were handed over: every one, or fewer when `tick` stopped it;
    // what the workers had read beyond that is dropped.
    static int run(const QStringList& paths, const Options& options, const Deliver& deliver,
                   const Tick& tick = Tick(), int tick_ms = 20);

    // The work of one path as a worker does it.
    static LoadResult load_one(const QString& path, const Options& options);
};
