#include "edit/apply_loop.h"

#include "model/commit_group.h"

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

// Files whose in-place writes joined the thread's commit group (commit_group.h) are only
// written when the group finishes: their outcomes wait for that, and a file whose write
// failed there fails like a failed save.
struct Waiting {
    int index;
    Outcome outcome;
};

void finish_group(CommitGroup& group, const std::vector<FileChange>& plan,
                  std::vector<Waiting>& waiting) {
    const bool held_writes = group.holds_writes();
    const std::vector<CommitGroup::Failure> failures = group.finish();
    // The files were written just now, after their saves returned: what they are on disk is
    // their own write, not another program's.
    if (held_writes)
        for (const Waiting& w : waiting)
            if (w.outcome.ok)
                plan[size_t(w.index)].file->take_stamp();
    for (const CommitGroup::Failure& f : failures)
        for (Waiting& w : waiting)
            if (w.index == f.owner && w.outcome.ok) {
                AudioFile& file = *plan[size_t(w.index)].file;
                w.outcome.ok = false;
                w.outcome.error = QString("%1: %2").arg(file.filename, f.reason);
                reread_from_disk(file);
            }
}

// Treats file `i` with its writes in `group`; true when the group should finish now.
bool treat_in_group(CommitGroup& group, const std::vector<FileChange>& plan, int i,
                    const ApplyOptions& options, std::vector<Waiting>& waiting) {
    group.set_owner(i);
    waiting.push_back(Waiting{i, treat(plan[size_t(i)], options)});
    // Nothing deferred yet: the result goes on at once, as every result did before groups.
    return group.full() || !group.holds_writes();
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
    CommitGroup group;
    std::vector<Waiting> waiting;
    const auto hand_on_waiting = [&] {
        finish_group(group, plan, waiting);
        for (Waiting& w : waiting)
            hand_on(plan[size_t(w.index)], w.outcome, options, result);
        waiting.clear();
    };
    for (int i = 0; i < total; ++i) {
        if (!go_on(options, i, total)) {
            result.stopped = true;
            break;
        }
        if (treat_in_group(group, plan, i, options, waiting))
            hand_on_waiting();
    }
    hand_on_waiting();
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

    // Files treated so far, their writes possibly still waiting in a commit group: what the
    // caller's progress and its stop go by, as results come in groups.
    int treated() const { return treated_count; }

private:
    void work() {
        CommitGroup group;
        std::vector<Waiting> waiting;
        while (!stopping) {
            const int i = next++;
            if (i >= int(plan.size()))
                break;
            const bool finish = treat_in_group(group, plan, i, options, waiting);
            ++treated_count;
            if (finish)
                publish(group, waiting);
        }
        publish(group, waiting);
    }

    void publish(CommitGroup& group, std::vector<Waiting>& waiting) {
        finish_group(group, plan, waiting);
        bool last = false;
        {
            std::lock_guard<std::mutex> lock(mutex);
            for (Waiting& w : waiting) {
                outcomes[size_t(w.index)] = std::move(w.outcome);
                ready[size_t(w.index)] = true;
                last = ++finished == int(plan.size()) || last;
            }
        }
        waiting.clear();
        // The caller looks for results every `tick_ms` anyway. Waking it for each file
        // took a core from the workers ten thousand times in a big run; it is woken only
        // for the last one, so that a run does not end later than its last file.
        if (last)
            done_signal.notify_all();
    }

    const std::vector<FileChange>& plan;
    const ApplyOptions& options;
    std::vector<Outcome> outcomes;
    std::vector<bool> ready; // guarded by `mutex`
    int finished = 0;        // guarded by `mutex`
    std::mutex mutex;
    std::condition_variable done_signal;
    std::atomic<int> next{0};
    std::atomic<int> treated_count{0};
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
            if (!go_on(options, std::max(i, run.treated()), total)) {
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
