// "responsive": the real main window offscreen with every file below DIR loaded. Replaces the
// title of every file through the window twice while a 5 ms timer notes each time the event
// loop runs: once to the end, reporting the longest time the window went without handling
// events (it cannot paint then either), and once with a Cancel after a second, reporting how
// long the command took to return after it, and how many files it wrote. The files are
// changed: run it on a copy.

#include "bench.h"
#include "bench_window.h"

#include "edit/tool_plans.h"
#include "ui/corvanel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace {

// Answers as the bench does, but with a progress display that lets the event loop run, as
// the real one does, and that is cancelled once `cancel_after_ms` have passed.
class LivePrompts : public YesPrompts {
public:
    qint64 cancel_after_ms = -1;
    qint64 cancelled_at_ms = -1;
    QElapsedTimer clock;

    std::unique_ptr<Progress> progress(QWidget*, const QString&, int) override {
        return std::make_unique<Live>(this);
    }

private:
    struct Live : Progress {
        explicit Live(LivePrompts* owner) : owner(owner) {}
        void advance(int, const QString&) override { QApplication::processEvents(); }
        bool was_canceled() const override {
            if (owner->cancel_after_ms < 0 || owner->clock.elapsed() < owner->cancel_after_ms)
                return false;
            if (owner->cancelled_at_ms < 0)
                owner->cancelled_at_ms = owner->clock.elapsed();
            return true;
        }
        LivePrompts* owner;
    };
};

struct Gaps {
    QElapsedTimer clock;
    qint64 last = 0;
    qint64 longest = 0;
    void beat() {
        const qint64 now = clock.elapsed();
        longest = std::max(longest, now - last);
        last = now;
    }
};

void replace_titles(Corvanel& window, const QString& title) {
    std::vector<TagValueChange> changes;
    for (const auto& file : window.audio_files)
        changes.push_back({file.get(), "title", title});
    window.apply_replace_data(changes);
}

int run_responsive(const QStringList& args) {
    const QStringList all = bench::audio_files_of_dir_argument(
        args, "responsive", "DIR  (files are changed: use a copy)");
    if (all.isEmpty())
        return 2;
    BenchWindow bench_window(all);
    Corvanel& window = bench_window.window();
    LivePrompts live;
    set_prompts(&live);
    const int n = int(window.audio_files.size());

    Gaps gaps;
    QTimer beat;
    beat.setInterval(5);
    QObject::connect(&beat, &QTimer::timeout, [&] { gaps.beat(); });
    beat.start();
    QApplication::processEvents();
    gaps.clock.start();
    const qint64 start = bench::now_ns();
    replace_titles(window, "Responsive one");
    const double seconds = bench::seconds_since(start);
    gaps.beat(); // the stretch up to the command's return counts too
    bench::print_bench(QJsonObject{{"scenario", "responsive_apply"},
                                   {"files", n},
                                   {"seconds", seconds},
                                   {"longest_gap_ms", double(gaps.longest)}});

    live.clock.start();
    live.cancel_after_ms = 1000;
    replace_titles(window, "Responsive two");
    const qint64 returned = live.clock.elapsed();
    int written = 0;
    for (const auto& file : window.audio_files)
        written += file->get_tag("title") == "Responsive two";
    bench::print_bench(
        QJsonObject{{"scenario", "responsive_cancel"},
                    {"files", n},
                    {"written", written},
                    {"cancel_to_return_ms",
                     live.cancelled_at_ms < 0 ? -1.0 : double(returned - live.cancelled_at_ms)}});
    set_prompts(nullptr);
    return 0;
}

const bench::Register registered("responsive", "DIR", run_responsive);

} // namespace
