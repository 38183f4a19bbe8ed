// "gui": the real main window, offscreen, on every audio file below DIR.

#include "baselines.h"
#include "bench.h"

#include "model/audio_file.h"
#include "text/tag_vocabulary.h"
#include "ui/corvanel.h"

#include <QApplication>
#include <QFile>
#include <QItemSelectionModel>
#include <QJsonObject>
#include <QLineEdit>
#include <QTableWidget>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

void warm_page_cache(const QStringList& files) {
    for (const QString& path : files) {
        QFile f(path);
        if (f.open(QIODevice::ReadOnly))
            f.readAll();
    }
}

// Runs `step` and lets the window handle what it queued, as the event loop would.
template <typename F> double timed(F step) {
    const qint64 start = bench::now_ns();
    step();
    QApplication::processEvents();
    return bench::seconds_since(start);
}

int run_gui(const QStringList& args) {
    QStringList rest = args;
    // Only the load, for lists so long that the editing steps below would take too long.
    const bool load_only = rest.removeAll("--load-only") > 0;
    if (rest.size() != 1) {
        std::fprintf(stderr, "usage: corvanel-bench gui DIR [--load-only]\n");
        return 2;
    }
    const QStringList files = bench::audio_files_below(rest.first());
    warm_page_cache(files);

    QTemporaryDir settings_dir;
    Corvanel window(nullptr, settings_dir.filePath("corvanel_settings.json"));
    window.show();
    QApplication::processEvents();
    const int rows = int(files.size());

    const long rss_before = bench::resident_bytes();
    double load = timed([&] { window.load_files(files); });
    const long grown = bench::resident_bytes() - rss_before;
    double baseline = bench::plain_taglib_read(files);
    // On a shared machine one pass is at the mercy of whatever else runs: the best of a few
    // alternating passes (each into a window of its own) compares the two fairly.
    constexpr int passes = 3;
    for (int pass = 1; pass < passes; ++pass) {
        baseline = std::min(baseline, bench::plain_taglib_read(files));
        Corvanel other(nullptr, settings_dir.filePath("other_settings.json"));
        other.show();
        QApplication::processEvents();
        load = std::min(load, timed([&] { other.load_files(files); }));
    }
    bench::print_bench(QJsonObject{
        {"scenario", "gui_load"},
        {"files", int(window.audio_files.size())},
        {"passes", passes},
        {"seconds", load},
        {"baseline_seconds", baseline},
        {"ratio", baseline > 0 ? load / baseline : 0.0},
        {"bytes_per_file",
         window.audio_files.empty() ? 0.0 : double(grown) / double(window.audio_files.size())},
    });
    if (load_only)
        return 0;

    // One file selected, then keystrokes in its Title field; the worst of ten is reported.
    window.file_table->selectRow(0);
    QApplication::processEvents();
    QLineEdit* title = window.tag_inputs.value("Title");
    double worst = 0;
    for (int i = 0; i < 10; ++i)
        worst = std::max(worst, timed([&] { title->insert(i % 2 ? "x" : "y"); }));
    bench::print_bench(
        QJsonObject{{"scenario", "gui_keystroke"}, {"rows", rows}, {"seconds", worst}});
    window._unsaved_changes = false; // no save prompt in the steps below

    bench::print_bench(QJsonObject{{"scenario", "gui_select_all"},
                                   {"rows", rows},
                                   {"seconds", timed([&] { window.select_all_files(); })}});
    window.deselect_all_files();

    window.filter_input->setText("track_m");
    QApplication::processEvents();
    bench::print_bench(QJsonObject{{"scenario", "gui_filter"},
                                   {"rows", rows},
                                   {"seconds", timed([&] { window.filter_input->insert("p"); })}});
    window.filter_input->clear();

    const int half = rows / 2;
    if (half > 0) {
        QTableWidget* t = window.file_table;
        t->selectionModel()->select(
            QItemSelection(t->model()->index(0, 0),
                           t->model()->index(half - 1, t->columnCount() - 1)),
            QItemSelectionModel::ClearAndSelect);
        QApplication::processEvents();
    }
    bench::print_bench(QJsonObject{{"scenario", "gui_remove_half"},
                                   {"rows", rows},
                                   {"removed", half},
                                   {"seconds", timed([&] { window.remove_selected(); })}});
    return 0;
}

const bench::Register registered("gui", "DIR [--load-only]", run_gui);

} // namespace
