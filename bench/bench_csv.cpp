// "csv": the tag backup of every file below DIR. Times the export with its cover images
// (once as the files are, once after one file lost its cover, which turns a shared image
// into one image per file), and a full import of that CSV back against a plain TagLib loop
// that sets the same ten tags and saves the same files in the same run. The files are changed.

#include "baselines.h"
#include "bench.h"

#include "edit/apply_loop.h"
#include "edit/csv_exchange.h"
#include "text/tag_vocabulary.h"
#include "tools/csv_codec.h"
#include "tools/csv_tags.h"

#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QTemporaryDir>

#include <taglib/fileref.h>
#include <taglib/tpropertymap.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

struct Held {
    std::vector<std::unique_ptr<AudioFile>> owned;
    std::vector<AudioFile*> files;
};

Held load_all(const QStringList& paths) {
    Held held;
    for (const QString& path : paths) {
        try {
            held.owned.push_back(std::make_unique<AudioFile>(path));
            held.files.push_back(held.owned.back().get());
        } catch (const AudioFileError& e) {
            std::fprintf(stderr, "%s\n", qPrintable(e.text));
        }
    }
    return held;
}

struct ExportRun {
    double seconds = 0;
    int images = 0;
};

ExportRun time_export(const std::vector<AudioFile*>& files, const QString& csv) {
    const qint64 start = bench::now_ns();
    const CsvExportJob job = prepare_csv_export(files, default_tag_order(), csv);
    const CsvExportDone done = write_csv_export(job, true);
    ExportRun run{bench::seconds_since(start), done.outcome.images_written};
    if (!job.error.isEmpty() || !done.error.isEmpty())
        std::fprintf(stderr, "export failed: %s%s\n", qPrintable(job.error),
                     qPrintable(done.error));
    return run;
}

// The plain loop: each file opened, the ten tags of its CSV row set through TagLib's
// property map, saved as the program writes (baselines.h).
double plain_taglib_import(const std::vector<AudioFile*>& files, const CsvTable& table,
                           const QString& title_suffix) {
    const QStringList header = table.records.front();
    const std::vector<CsvTagColumn> vocabulary = csv_vocabulary();
    std::vector<std::pair<int, TagLib::String>> columns; // CSV column -> property name
    for (int c = 2; c < header.size(); ++c)
        for (const CsvTagColumn& column : vocabulary)
            if (column.label == header[c])
                columns.emplace_back(c, TagLib::String(column.key.toUpper().toStdString()));
    const qint64 start = bench::now_ns();
    for (size_t i = 0; i < files.size() && i + 1 < table.records.size(); ++i) {
        const QStringList& row = table.records[i + 1];
        TagLib::FileRef ref(QFile::encodeName(files[i]->filepath).constData());
        if (ref.isNull())
            continue;
        TagLib::PropertyMap map = ref.file()->properties();
        for (const auto& [column, name] : columns) {
            QString value = row.value(column);
            if (name == "TITLE")
                value += title_suffix;
            if (value.isEmpty())
                map.erase(name);
            else
                map.replace(name, TagLib::String(value.toStdString(), TagLib::String::UTF8));
        }
        ref.file()->setProperties(map);
        bench::save_as_the_program_writes(*ref.file());
    }
    return bench::seconds_since(start);
}

int run_csv(const QStringList& args) {
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: corvanel-bench csv DIR  (files are changed)\n");
        return 2;
    }
    Held held = load_all(bench::audio_files_below(args.first()));
    if (held.files.empty()) {
        std::fprintf(stderr, "no audio files below %s\n", qPrintable(args.first()));
        return 2;
    }
    QTemporaryDir out_dir;
    const QString csv = QDir(out_dir.path()).filePath("backup.csv");

    const ExportRun shared = time_export(held.files, csv);
    bench::print_bench(QJsonObject{{"scenario", "csv_export"},
                                   {"files", int(held.files.size())},
                                   {"seconds", shared.seconds},
                                   {"images", shared.images}});

    const CsvTable table = read_csv_file(csv);
    if (!table.ok() || table.records.empty()) {
        std::fprintf(stderr, "cannot read back %s: %s\n", qPrintable(csv), qPrintable(table.error));
        return 1;
    }

    // One round each first, so both timed rounds start from files in their settled form.
    plain_taglib_import(held.files, table, " (warm)");
    bench::settle_disk();
    const double baseline = plain_taglib_import(held.files, table, " (plain)");
    bench::settle_disk();
    for (AudioFile* f : held.files)
        f->load(); // as a window holds them: what is on disk now

    // The full import as the window runs it, from reading the CSV to the last re-read.
    const qint64 start = bench::now_ns();
    const CsvTable read = read_csv_file(csv);
    QStringList names;
    for (const AudioFile* f : held.files)
        names << f->filename;
    const CsvImportPlan plan = plan_csv_import(read, names, csv_vocabulary(), csv);
    const CsvImportWork work = csv_import_changes(plan, held.files);
    ApplyOptions options;
    options.id3v2_version = 3;
    const ApplyResult result = apply_plan(work.changes, options);
    const double seconds = bench::seconds_since(start);
    if (!result.ok() || !work.cover_errors.isEmpty())
        std::fprintf(stderr, "import: %d errors, %d cover errors\n", int(result.errors.size()),
                     int(work.cover_errors.size()));
    bench::print_bench(QJsonObject{{"scenario", "csv_import"},
                                   {"files", int(plan.matched.size())},
                                   {"cover_changes",
                                    [&] {
                                        int n = 0;
                                        for (const FileChange& c : work.changes)
                                            n += c.cover ? 1 : 0;
                                        return n;
                                    }()},
                                   {"seconds", seconds},
                                   {"baseline_seconds", baseline},
                                   {"ratio", baseline > 0 ? seconds / baseline : 0.0}});

    // One file without a cover: the backup can no longer use one shared image.
    AudioFile* first = held.files.front();
    first->set_cover_art_data(std::nullopt);
    first->save(3);
    first->load();
    QTemporaryDir per_file_dir;
    bench::settle_disk();
    const ExportRun per_file =
        time_export(held.files, QDir(per_file_dir.path()).filePath("backup.csv"));
    bench::print_bench(QJsonObject{{"scenario", "csv_export_per_file"},
                                   {"files", int(held.files.size())},
                                   {"seconds", per_file.seconds},
                                   {"images", per_file.images}});
    return 0;
}

const bench::Register registered("csv", "DIR", run_csv);

} // namespace
