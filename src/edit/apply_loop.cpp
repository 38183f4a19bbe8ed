#include "edit/apply_loop.h"

#include <QThread>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <iostream>
#include <mutex>
#include <thread>
#include <unordered_set>

void reread_from_disk(AudioFile& file) {
    try {
        file.load();
    } catch (const std::exception& e) {
        std::cerr << "Could not re-read " << file.filepath.toStdString() << ": " << e.what()
                  << std::endl;
    }
}

namespace {

struct Outcome {
    bool ok = false;
    QString error;
    WrittenFile written;
};

// Everything that happens to one file, on whichever thread writes it.
Outcome treat(const FileChange& change, const ApplyOptions& options) {
    AudioFile& file = *change.file;
    Outcome outcome;
    try {
        outcome.written = write_change(change, options);
        outcome.ok = true;
    } catch (const std::exception& e) {
        outcome.error = QString("%1: %2").arg(file.filename, failure_text(e));
    }
    if (!outcome.ok)
        reread_from_disk(file);
    return outcome;
}

void hand_on(const FileChange& change, Outcome& outcome, const ApplyOptions& options,
             ApplyResult& result) {
    AudioFile& file = *change.file;
    result.touched.push_back(&file);
    if (outcome.ok) {
        result.done.push_back(&file);
        for (const QString& what : outcome.written.left_alone)
            result.notes << QString("%1: %2 changed since; left as it is").arg(file.filename, what);
        result.written.push_back(std::move(outcome.written));
    } else {
        result.failed.push_back(&file);
        result.errors << outcome.error;
    }
    if (options.after_each)
        options.after_each(file, outcome.ok);
}

bool go_on(const ApplyOptions& options, int treated, int total) {
    return !options.tick || options.tick(treated, total);
}

void run_here(const std::vector<FileChange>& plan, const ApplyOptions& options,
              ApplyResult& result) {
    const int total = int(plan.size());
    for (int i = 0; i < total; ++i) {
        if (!go_on(options, i, total)) {
            result.stopped = true;
            return;
        }
        Outcome outcome = treat(plan[size_t(i)], options);
        hand_on(plan[size_t(i)], outcome, options, result);
    }
}

// Workers take the next unstarted file until the plan is done or the caller stops them; the
// caller waits for the results in plan order. A file is written by the one worker that took
// it, and its AudioFile is not touched by the caller until that worker has finished it.
class WorkerRun {
public:
    WorkerRun(const std::vector<FileChange>& plan, const ApplyOptions& options)
        : plan(plan), options(options), outcomes(plan.size()), ready(plan.size(), false) {}

    ~WorkerRun() {
        stop_starting();
        for (std::thread& t : threads)
            t.join();
    }

    void start(int count) {
        for (int i = 0; i < count; ++i)
            threads.emplace_back([this] { work(); });
    }

    void stop_starting() { stopping = true; }

    // How many files a worker took: after `stop_starting` and the workers' end, exactly the
    // files that were written or failed.
    int started() const { return std::min(int(next.load()), int(plan.size())); }

    // Waits up to `ms` for result `index`; true when it is there.
    bool wait_for(int index, int ms) {
        std::unique_lock<std::mutex> lock(mutex);
        return done_signal.wait_for(lock, std::chrono::milliseconds(ms),
                                    [&] { return bool(ready[size_t(index)]); });
    }

    void wait_all_started() {
        for (std::thread& t : threads)
            t.join();
        threads.clear();
    }

    Outcome& outcome(int index) { return outcomes[size_t(index)]; }

private:
    void work() {
        while (!stopping) {
            const int i = next++;
            if (i >= int(plan.size()))
                return;
            Outcome outcome = treat(plan[size_t(i)], options);
            bool last = false;
            {
                std::lock_guard<std::mutex> lock(mutex);
                outcomes[size_t(i)] = std::move(outcome);
                ready[size_t(i)] = true;
                last = ++finished == int(plan.size());
            }
            // The caller looks for results every `tick_ms` anyway. Waking it for each file
            // took a core from the workers ten thousand times in a big run; it is woken only
            // for the last one, so that a run does not end later than its last file.
            if (last)
                done_signal.notify_all();
        }
    }

    const std::vector<FileChange>& plan;
    const ApplyOptions& options;
    std::vector<Outcome> outcomes;
    std::vector<bool> ready; // guarded by `mutex`
    int finished = 0;        // guarded by `mutex`
    std::mutex mutex;
    std::condition_variable done_signal;
    std::atomic<int> next{0};
    std::atomic<bool> stopping{false};
    std::vector<std::thread> threads;
};

void run_on_workers(const std::vector<FileChange>& plan, const ApplyOptions& options, int threads,
                    ApplyResult& result) {
    const int total = int(plan.size());
    WorkerRun run(plan, options);
    run.start(threads);
    int i = 0;
    for (; i < total; ++i) {
        bool here = false;
        while (!here) {
            if (!go_on(options, i, total)) {
                result.stopped = true;
                break;
            }
            here = run.wait_for(i, options.tick_ms);
        }
        if (result.stopped)
            break;
        hand_on(plan[size_t(i)], run.outcome(i), options, result);
    }
    if (!result.stopped)
        return;
    // The files the workers had taken are written by now or about to be: wait for them and
    // hand them on, so the caller knows every file that changed.
    run.stop_starting();
    run.wait_all_started();
    for (const int started = run.started(); i < started; ++i)
        hand_on(plan[size_t(i)], run.outcome(i), options, result);
}

// Two changes of one file must not run on two threads at once; such a plan is written in
// order on the calling thread, as it always was.
bool each_file_once(const std::vector<FileChange>& plan) {
    std::unordered_set<const AudioFile*> seen;
    for (const FileChange& change : plan)
        if (!seen.insert(change.file).second)
            return false;
    return true;
}

} // namespace

ApplyResult apply_plan(const std::vector<FileChange>& plan, const ApplyOptions& options) {
    ApplyResult result;
    result.planned = int(plan.size());
    if (plan.empty())
        return result;
    if (options.before) {
        std::vector<AudioFile*> files;
        files.reserve(plan.size());
        for (const FileChange& change : plan)
            files.push_back(change.file);
        options.before(files);
    }
    result.touched.reserve(plan.size());
    const int jobs = options.jobs > 0 ? options.jobs : std::max(1, QThread::idealThreadCount());
    const int threads = std::min(jobs, int(plan.size()));
    if (threads <= 1 || !each_file_once(plan))
        run_here(plan, options, result);
    else
        run_on_workers(plan, options, threads, result);
    return result;
}
