// "previews DIR": the first preview of each tool dialog on every file below DIR, in the real main
// window offscreen. Each dialog is shown, then one keystroke is timed until the user sees its
// result: the rules, the table refill and the events it leaves behind (the fitting of the
// columns) up to the end of the table's repaint; then the same keystroke again.
// "complete_seconds" is the time until every row of the first one exists, for a reader that
// needs them all. Nothing is written: safe on shared files.

#include "bench.h"
#include "bench_window.h"

#include "text/tag_vocabulary.h"
#include "ui/corvanel.h"
#include "ui/dialogs/auto_numbering_dialog.h"
#include "ui/dialogs/case_convert_dialog.h"
#include "ui/dialogs/file_rename_dialog.h"
#include "ui/dialogs/find_replace_dialog.h"
#include "ui/dialogs/tag_from_filename_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QJsonObject>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTableWidget>

#include <cstdio>
#include <functional>

namespace {

// Watches a table's viewport for its next repaint and notes when that repaint has finished.
class PaintWatch : public QObject {
public:
    explicit PaintWatch(QWidget* viewport) : _viewport(viewport) {}
    void arm() {
        painted_ns = 0;
        _viewport->installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != _viewport || event->type() != QEvent::Paint)
            return false;
        // The paint runs here, unwatched, so its own time counts.
        _viewport->removeEventFilter(this);
        QCoreApplication::sendEvent(_viewport, event);
        painted_ns = bench::now_ns();
        return true;
    }
    qint64 painted_ns = 0;

private:
    QWidget* _viewport;
};

// One keystroke until the table shows its result: the events it leaves behind (the fitting of
// the columns, the repaint) run until the table has painted once.
double until_painted(PaintWatch& watch, const std::function<void()>& keystroke) {
    const qint64 start = bench::now_ns();
    watch.arm();
    keystroke();
    while (!watch.painted_ns)
        QApplication::processEvents();
    return (watch.painted_ns - start) / 1e9;
}

// `keystroke` is the change the user makes, `finish` makes whatever rows are still missing.
void time_preview(const char* scenario, int files, ToolDialog& dialog,
                  const std::function<void()>& keystroke, const std::function<void()>& finish) {
    dialog.resize(900, 600);
    dialog.show();
    QApplication::processEvents();
    PaintWatch watch(dialog.preview_table->viewport());
    const qint64 start = bench::now_ns();
    const double first = until_painted(watch, keystroke);
    finish();
    const double complete = bench::seconds_since(start);
    const double again = until_painted(watch, keystroke);
    finish();
    dialog.hide();
    bench::print_bench(QJsonObject{{"scenario", scenario},
                                   {"files", files},
                                   {"rows", dialog.preview_table->rowCount()},
                                   {"seconds", first},
                                   {"again_seconds", again},
                                   {"complete_seconds", complete}});
}

int run_previews(const QStringList& args) {
    const QStringList all = bench::audio_files_of_dir_argument(args, "previews", "DIR");
    if (all.isEmpty())
        return 2;
    BenchWindow bench_window(all);
    Corvanel& window = bench_window.window();
    const int n = int(window.audio_files.size());
    const QStringList four_tags = {"AlbumArtist", "Artist", "Album", "Title"};

    {
        // A text every value of the four tags holds: four rows per file.
        FindReplaceDialog dialog(window.audio_files, TAG_INFO(), &window);
        for (const auto& info : TAG_INFO()) {
            const QSignalBlocker block(dialog.tag_checkboxes.value(info.name));
            dialog.tag_checkboxes.value(info.name)->setChecked(four_tags.contains(info.name));
        }
        const QSignalBlocker block(dialog.replace_input);
        dialog.replace_input->setText("Test");
        time_preview(
            "replace_preview", n, dialog,
            [&] {
                const QSignalBlocker block_find(dialog.find_input);
                dialog.find_input->setText("e");
                dialog.update_preview();
            },
            [&] { dialog.finish_preview_fill(); });
    }
    {
        // The dialog opens on the four tags in title case; upper case changes them all.
        CaseConvertDialog dialog(window.audio_files, TAG_INFO(), &window);
        bool upper = false;
        time_preview(
            "case_preview", n, dialog,
            [&] {
                upper = !upper;
                QRadioButton* radio = upper ? dialog.upper_radio : dialog.lower_radio;
                const QSignalBlocker block(radio);
                radio->setChecked(true);
                dialog.update_preview();
            },
            [&] { dialog.finish_preview_fill(); });
    }
    {
        AutoNumberingDialog dialog(window.audio_files, window.file_table, &window);
        time_preview(
            "number_preview", n, dialog,
            [&] { dialog.zero_pad_checkbox->setChecked(!dialog.zero_pad_checkbox->isChecked()); },
            [&] { dialog.finish_preview_fill(); });
    }
    {
        FileRenameDialog dialog(window.audio_files, &window);
        dialog.set_pattern("{track} - {title");
        bool closed = false;
        time_preview(
            "rename_preview", n, dialog,
            [&] {
                closed = !closed;
                dialog.set_pattern(closed ? "{track} - {title}" : "{track} - {title");
            },
            [&] { dialog.finish_preview_fill(); });
    }
    {
        TagFromFilenameDialog dialog(window.audio_files, &window);
        dialog.set_pattern("{title}_{string}_{track");
        bool closed = false;
        time_preview(
            "fromname_preview", n, dialog,
            [&] {
                closed = !closed;
                dialog.set_pattern(closed ? "{title}_{string}_{track}" : "{title}_{string}_{trac");
            },
            [&] { dialog.finish_preview_fill(); });
    }
    return 0;
}

const bench::Register registered("previews", "DIR  (writes nothing)", run_previews);

} // namespace
