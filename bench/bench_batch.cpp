// "batch": the real main window offscreen with the files below DIR loaded and 1,000 of them
// selected. Times entering batch mode (common values and the shared cover) and a confirmed
// batch save of one changed tag, against a plain TagLib loop that sets the same tag on the
// same files in the same run. The files are changed.

#include "baselines.h"
#include "bench.h"
#include "bench_window.h"

#include "ui/corvanel.h"

#include <QDateTime>
#include <QFile>
#include <QItemSelectionModel>
#include <QJsonObject>
#include <QLineEdit>
#include <QTableWidget>

#include <taglib/fileref.h>
#include <taglib/tag.h>

#include <cstdio>

namespace {

constexpr int kSelected = 1000;

// Selects the first `count` rows as one block, then lets the window react once, as it does
// after a drag over the rows.
double time_selection(Corvanel& window, int count) {
    QTableWidget* table = window.file_table;
    table->blockSignals(true);
    table->selectionModel()->select(
        QItemSelection(table->model()->index(0, 0),
                       table->model()->index(count - 1, table->columnCount() - 1)),
        QItemSelectionModel::ClearAndSelect);
    table->blockSignals(false);
    const qint64 start = bench::now_ns();
    window.on_file_selected();
    return bench::seconds_since(start);
}

int run_batch(const QStringList& args) {
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: corvanel-bench batch DIR  (files are changed)\n");
        return 2;
    }
    const QStringList all = bench::audio_files_below(args.first());
    if (all.size() < kSelected) {
        std::fprintf(stderr, "need at least %d audio files below %s\n", kSelected,
                     qPrintable(args.first()));
        return 2;
    }
    BenchWindow bench_window(all);
    Corvanel& window = bench_window.window();

    // The selected files in table order, for the plain loop to change the same ones.
    QStringList selected;
    for (int r = 0; r < kSelected; ++r)
        selected << window.audio_files[size_t(r)]->filepath;

    const double enter = time_selection(window, kSelected);
    window.deselect_all_files();
    const double enter_again = time_selection(window, kSelected);
    bench::print_bench(QJsonObject{{"scenario", "batch_enter"},
                                   {"files", kSelected},
                                   {"seconds", enter},
                                   {"again_seconds", enter_again}});

    // One round of each first, so both timed rounds start from files in their settled form.
    bench::plain_taglib_save(selected, "Warm");
    bench::settle_disk();
    const double baseline = bench::plain_taglib_save(selected, "Plain Title");
    bench::settle_disk();

    // A title no earlier run left behind, so the field always counts as changed.
    window.tag_inputs.value("Title")->setText(
        QString("Batch Title %1").arg(QDateTime::currentMSecsSinceEpoch()));
    const qint64 start = bench::now_ns();
    window.apply_to_selected_files();
    const double seconds = bench::seconds_since(start);
    bench::print_bench(QJsonObject{{"scenario", "batch_save"},
                                   {"files", kSelected},
                                   {"seconds", seconds},
                                   {"baseline_seconds", baseline},
                                   {"ratio", baseline > 0 ? seconds / baseline : 0.0}});
    return 0;
}

const bench::Register registered("batch", "DIR", run_batch);

} // namespace
