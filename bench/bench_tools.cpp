// "tools": the real main window offscreen with every file below DIR loaded. Times one preview
// of each name tool dialog (one keystroke's work: rules, disk checks and the table refill) and
// one applied run of each tool, against a plain TagLib loop doing the same writes (and for
// the rename, the same renames and reads) in the same run. The files are changed and
// renamed: run it on a copy.

#include "bench.h"
#include "bench_window.h"

#include "tools/filename_pattern.h"
#include "ui/corvanel.h"
#include "ui/dialogs/auto_numbering_dialog.h"
#include "ui/dialogs/file_rename_dialog.h"
#include "ui/dialogs/tag_from_filename_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QJsonObject>
#include <QLineEdit>
#include <QRadioButton>

#include <taglib/fileref.h>
#include <taglib/tag.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// The median of three runs of `step` on the shown dialog, in seconds. Each run includes the
// events it leaves behind (the header fitting its columns, the repaint), as a keystroke would.
template <typename F> double median_of_three(QWidget& dialog, F step) {
    dialog.show();
    QApplication::processEvents();
    std::vector<double> runs;
    for (int i = 0; i < 3; ++i) {
        const qint64 start = bench::now_ns();
        step(i);
        QApplication::processEvents();
        runs.push_back(bench::seconds_since(start));
    }
    std::sort(runs.begin(), runs.end());
    return runs[1];
}

void print_preview(const char* scenario, int files, double seconds) {
    bench::print_bench(QJsonObject{{"scenario", scenario}, {"files", files}, {"seconds", seconds}});
}

// A scenario whose plan is empty measures nothing, and its ratio would say the opposite.
void print_apply(const char* scenario, int files, double seconds, double baseline) {
    if (files == 0) {
        std::fprintf(stderr, "%s: the plan applies to no file, so there is nothing to measure\n",
                     scenario);
        std::exit(2);
    }
    bench::print_bench(QJsonObject{{"scenario", scenario},
                                   {"files", files},
                                   {"seconds", seconds},
                                   {"baseline_seconds", baseline},
                                   {"ratio", baseline > 0 ? seconds / baseline : 0.0}});
}

TagLib::FileRef open_ref(const QString& path) {
    return TagLib::FileRef(QFile::encodeName(path).constData());
}

// Sets title (when given) and track of each file through TagLib alone, and saves.
double plain_tag_writes(const QStringList& paths, const QStringList& titles,
                        const std::vector<unsigned>& tracks) {
    const qint64 start = bench::now_ns();
    for (int i = 0; i < paths.size(); ++i) {
        TagLib::FileRef ref = open_ref(paths[i]);
        if (ref.isNull())
            continue;
        if (!titles.isEmpty())
            ref.tag()->setTitle(TagLib::String(titles[i].toStdString(), TagLib::String::UTF8));
        ref.tag()->setTrack(tracks[size_t(i)]);
        ref.save();
    }
    return bench::seconds_since(start);
}

// Renames each file and reads its tags from the new path, through the C library and TagLib.
double plain_renames(const QStringList& from, const QStringList& to) {
    size_t sink = 0;
    const qint64 start = bench::now_ns();
    for (int i = 0; i < from.size(); ++i) {
        if (std::rename(QFile::encodeName(from[i]).constData(),
                        QFile::encodeName(to[i]).constData()) != 0)
            continue;
        TagLib::FileRef ref = open_ref(to[i]);
        if (!ref.isNull())
            sink += ref.tag()->title().size();
    }
    const double seconds = bench::seconds_since(start);
    std::fprintf(stderr, "plain rename checksum %zu\n", sink);
    return seconds;
}

// The pattern that most of the corpus's names fit, so the tags-from-names run writes files;
// none when no candidate fits any.
QString corpus_name_pattern(const std::vector<std::shared_ptr<AudioFile>>& files) {
    QString best;
    int best_count = 0;
    for (const char* pattern : {"{title}_{string}_{track}", "{track} - {title}", "{track}. {title}",
                                "{track} {title}", "{artist} - {title}"}) {
        const FilenamePattern compiled = compile_filename_pattern(pattern);
        int count = 0;
        for (const auto& f : files)
            if (pattern_match(name_without_extension(f->filename), compiled))
                ++count;
        if (count > best_count) {
            best = pattern;
            best_count = count;
        }
    }
    return best;
}

QString value_of(const TagPreviewEntry& entry, const QString& name) {
    for (const auto& [key, value] : entry.tags)
        if (key == name)
            return value;
    return QString();
}

int run_tools(const QStringList& args) {
    const QStringList all = bench::audio_files_of_dir_argument(
        args, "tools", "DIR  (files are changed and renamed: use a copy)");
    if (all.isEmpty())
        return 2;
    BenchWindow bench_window(all);
    Corvanel& window = bench_window.window();
    const int n = int(window.audio_files.size());

    // Tags from names, with the pattern the names fit: "track_mp3_0001" gives the title
    // "track" and the track "0001", "07 - Title" the track and the title.
    {
        const QString pattern = corpus_name_pattern(window.audio_files);
        if (pattern.isEmpty()) {
            std::fprintf(stderr, "fromname: no known pattern fits the names of the corpus\n");
            return 2;
        }
        std::fprintf(stderr, "fromname pattern %s\n", qPrintable(pattern));
        const QString open = pattern.chopped(1); // the closing brace not yet typed
        TagFromFilenameDialog dialog(window.audio_files, &window);
        dialog.set_pattern(open);
        // Each run is one typed or erased closing brace: a change, so each run works.
        const double preview =
            median_of_three(dialog, [&](int i) { dialog.set_pattern(i % 2 ? open : pattern); });
        dialog.set_pattern(pattern);
        print_preview("fromname_preview", n, preview);

        const auto data = dialog.get_tag_data();
        QStringList targets, titles;
        std::vector<unsigned> tracks;
        for (const TagPreviewEntry& e : data) {
            targets << e.audio_file->filepath;
            titles << value_of(e, "title");
            tracks.push_back(value_of(e, "track").toUInt());
        }
        plain_tag_writes(targets, titles, tracks); // both timed runs start from settled files
        bench::settle_disk();
        const double baseline = plain_tag_writes(targets, titles, tracks);
        bench::settle_disk();
        const qint64 start = bench::now_ns();
        window.apply_tag_data(data);
        print_apply("fromname_apply", int(data.size()), bench::seconds_since(start), baseline);
        bench::settle_disk();
    }

    // Numbering every file 1..n, which also makes the names below unique.
    {
        AutoNumberingDialog dialog(window.audio_files, window.file_table, &window);
        const double preview = median_of_three(dialog, [&](int) {
            dialog.zero_pad_checkbox->setChecked(!dialog.zero_pad_checkbox->isChecked());
        });
        dialog.zero_pad_checkbox->setChecked(true);
        print_preview("number_preview", n, preview);

        const auto data = dialog.get_numbering_data();
        QStringList targets;
        std::vector<unsigned> tracks;
        for (const NumberingEntry& e : data) {
            targets << e.audio_file->filepath;
            tracks.push_back(e.track_number.toUInt());
        }
        bench::settle_disk();
        const double baseline = plain_tag_writes(targets, {}, tracks);
        bench::settle_disk();
        const qint64 start = bench::now_ns();
        window.apply_numbering_data(data);
        print_apply("number_apply", int(data.size()), bench::seconds_since(start), baseline);
        bench::settle_disk();
    }

    // Renaming to "{track} - {title}", disk check for taken names included.
    {
        FileRenameDialog dialog(window.audio_files, &window);
        dialog.set_pattern("{track} - {title");
        const double preview = median_of_three(dialog, [&](int i) {
            dialog.set_pattern(i % 2 ? "{track} - {title" : "{track} - {title}");
        });
        dialog.set_pattern("{track} - {title}");
        print_preview("rename_preview", n, preview);

        const auto data = dialog.get_rename_data();
        QStringList from, to;
        for (const RenamePreviewEntry& e : data) {
            from << e.audio_file->filepath;
            to << rename_target_path(e.audio_file->filepath, e.new_name);
        }
        bench::settle_disk();
        const double baseline = plain_renames(from, to);
        plain_renames(to, from); // back, untimed
        bench::settle_disk();
        const qint64 start = bench::now_ns();
        window.apply_rename_data(data);
        print_apply("rename_apply", int(data.size()), bench::seconds_since(start), baseline);
    }
    // The text tools load the (renamed) files afresh in a window of their own.
    return bench::run_tools_text(args.first());
}

const bench::Register registered("tools", "DIR", run_tools);

} // namespace
