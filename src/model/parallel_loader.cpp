#include "model/parallel_loader.h"

#include "model/audio_paths.h"
#include "model/held_read.h"
#include "model/journal_census.h"
#include "model/local_names.h"
#include "model/reading_threads.h"
#include "model/text_pool.h"

#include <QFileInfo>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace {

// How far the workers may read ahead of what was handed over: enough to keep them busy while
// the caller paints, little enough that a cancel wastes few reads and no big pile builds up.
constexpr int READ_AHEAD = 256;

class LoadRun {
public:
    LoadRun(const QStringList& paths, const ParallelLoader::Options& options)
        : paths(paths), options(options), slots(size_t(paths.size())) {}

    ~LoadRun() { stop_workers(); }

    void start(int count) {
        try {
            for (int t = 0; t < count; ++t)
                workers.emplace_back([this] { work(); });
        } catch (const std::system_error&) {
            // No thread to be had: the caller's thread reads what the started ones do not.
        }
    }

    // The result of path `index`, waiting for it; nullptr when `tick` said stop.
    std::unique_ptr<LoadResult> take(int index, const ParallelLoader::Tick& tick, int tick_ms) {
        std::unique_lock<std::mutex> lock(mutex);
        while (!slots[size_t(index)]) {
            if (workers.empty()) {
                lock.unlock();
                run_job(next_job++);
                lock.lock();
                continue;
            }
            if (!tick) {
                ready.wait(lock);
                continue;
            }
            if (ready.wait_for(lock, std::chrono::milliseconds(tick_ms)) ==
                    std::cv_status::timeout &&
                !slots[size_t(index)]) {
                lock.unlock();
                const bool go_on = tick(index);
                lock.lock();
                if (!go_on)
                    return nullptr;
            }
        }
        std::unique_ptr<LoadResult> out = std::move(slots[size_t(index)]);
        handed_over = index + 1;
        lock.unlock();
        room.notify_all();
        return out;
    }

    void stop_workers() {
        {
            const std::lock_guard<std::mutex> lock(mutex);
            stopping = true;
        }
        room.notify_all();
        for (std::thread& t : workers)
            t.join();
        workers.clear();
    }

private:
    void work() {
        for (;;) {
            const int index = next_job++;
            if (index >= paths.size())
                return;
            {
                std::unique_lock<std::mutex> lock(mutex);
                room.wait(lock, [&] { return stopping || index < handed_over + READ_AHEAD; });
                if (stopping)
                    return;
            }
            run_job(index);
        }
    }

    void run_job(int index) {
        const JournalCensus::Scope census_scope(&census);
        std::optional<HeldRead> held;
        if (options.hold_open)
            held.emplace(paths.at(index));
        auto result =
            std::make_unique<LoadResult>(ParallelLoader::load_one(paths.at(index), options));
        if (options.on_worker) {
            try {
                options.on_worker(index, *result);
            } catch (const std::exception& e) {
                result->outcome = LoadResult::Outcome::Failed;
                result->file.reset();
                result->error = failure_text(e);
            } catch (...) {
                result->outcome = LoadResult::Outcome::Failed;
                result->file.reset();
                result->error = QStringLiteral("unknown error");
            }
        }
        held.reset();
        {
            const std::lock_guard<std::mutex> lock(mutex);
            slots[size_t(index)] = std::move(result);
        }
        ready.notify_all();
    }

    const QStringList& paths;
    const ParallelLoader::Options& options;
    JournalCensus census;
    std::vector<std::thread> workers;
    std::atomic<int> next_job{0};
    std::mutex mutex;
    std::condition_variable ready; // a slot was filled
    std::condition_variable room;  // the caller took a result, or the run stops
    std::vector<std::unique_ptr<LoadResult>> slots;
    int handed_over = 0;
    bool stopping = false;
};

} // namespace

LoadResult ParallelLoader::load_one(const QString& path, const Options& options) {
    LoadResult out;
    out.path = path;
    // A refused path is looked up by its bytes, and if it is there AudioFile says why it will
    // not open it.
    const auto missing = [&] {
        return is_refused_path(path) ? path_kind(path) == PathKind::Missing
                                     : !QFileInfo::exists(path);
    };
    // The window's checks in its order: empty, missing, held, not audio. Whether the path
    // exists is asked only where the answer changes the outcome; a file about to be opened
    // answers that itself, and on a share each question is a round trip per folder on the way.
    if (options.screen) {
        if (path.isEmpty()) {
            out.outcome = LoadResult::Outcome::Empty;
            return out;
        }
        const bool held = options.held.contains(path);
        if (held || !has_audio_extension(path)) {
            out.outcome = missing() ? LoadResult::Outcome::Missing
                          : held    ? LoadResult::Outcome::Present
                                    : LoadResult::Outcome::NotAudio;
            return out;
        }
    }
    try {
        // One open for the whole load, which also tells whether the name is a link.
        std::optional<HeldRead> hold;
        if (!is_refused_path(path) && !HeldRead::file_for(path))
            hold.emplace(path);
        out.file = std::make_shared<AudioFile>(path);
        out.outcome = LoadResult::Outcome::Opened;
    } catch (const std::exception& e) {
        out.outcome = options.screen && missing() ? LoadResult::Outcome::Missing
                                                  : LoadResult::Outcome::Failed;
        out.error = out.outcome == LoadResult::Outcome::Failed ? failure_text(e) : QString();
    } catch (...) {
        out.outcome = LoadResult::Outcome::Failed;
        out.error =
            QStringLiteral("Failed to load %1: unknown error").arg(QFileInfo(path).fileName());
    }
    return out;
}

int ParallelLoader::run(const QStringList& paths, const Options& options, const Deliver& deliver,
                        const Tick& tick, int tick_ms) {
    const int count = int(paths.size());
    if (count == 0)
        return 0;
    const int threads = options.threads > 0 ? std::min(options.threads, count)
                                            : reading_threads(paths.first(), count);
    TextPool pool; // the caller's thread alone uses it
    LoadRun load(paths, options);
    load.start(threads);
    int done = 0;
    for (; done < count; ++done) {
        if (tick && !tick(done))
            break;
        std::unique_ptr<LoadResult> result = load.take(done, tick, tick_ms);
        if (!result)
            break;
        if (result->file)
            result->file->share_text(pool);
        deliver(done, *result);
    }
    // Files read beyond a stop are dropped here, on the caller's thread, after the workers
    // have finished with them.
    load.stop_workers();
    return done;
}
