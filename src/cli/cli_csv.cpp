#include "cli.h"
#include "cli_options.h"
#include "json_line.h"

#include "edit/apply_loop.h"
#include "edit/csv_exchange.h"
#include "model/audio_file.h"
#include "model/diagnostics.h"
#include "model/local_names.h"
#include "model/tag_vocabulary.h"
#include "tools/csv_codec.h"
#include "tools/csv_tags.h"

#include <QFileInfo>

#include <memory>
#include <vector>

namespace {

// Opens every file first: rows are matched by position, so a file that cannot be opened
// would shift every file after it.
bool open_all(const QStringList& paths, std::vector<std::unique_ptr<AudioFile>>* files) {
    bool ok = true;
    for (const QString& path : paths) {
        try {
            files->push_back(std::make_unique<AudioFile>(path));
        } catch (const AudioFileError& e) {
            cli_err(QStringLiteral("%1: %2").arg(shown_path(path), e.text));
            ok = false;
        }
    }
    return ok;
}

std::vector<AudioFile*> raw(const std::vector<std::unique_ptr<AudioFile>>& files) {
    std::vector<AudioFile*> out;
    for (const auto& f : files)
        out.push_back(f.get());
    return out;
}

QString json_list(const QStringList& items) {
    QStringList quoted;
    for (const QString& item : items)
        quoted << JsonLine::quote(item);
    return QStringLiteral("[") + quoted.join(',') + QStringLiteral("]");
}

} // namespace

int cli_csv_export(const QStringList& arguments) {
    QStringList args = arguments;
    const bool force = !args.isEmpty() && args.first() == "--force";
    if (force)
        args.removeFirst();
    if (args.size() < 2) {
        cli_err("usage: corvanel-cli csv-export [--force] OUT.csv FILE...");
        return 1;
    }
    if (name_refused(args.first()))
        return 1;
    set_diagnostic_stream(stderr);
    std::vector<std::unique_ptr<AudioFile>> files;
    if (!open_all(args.mid(1), &files))
        return 1;
    const CsvExportJob job = prepare_csv_export(raw(files), default_tag_order(), args.first());
    if (!job.error.isEmpty()) {
        cli_err(QStringLiteral("Failed to export: %1").arg(job.error));
        return 1;
    }
    if (!job.existing.isEmpty() && !force) {
        cli_err(QStringLiteral("image files already exist, nothing written (--force replaces "
                               "them): %1")
                    .arg(job.existing.join(QStringLiteral(", "))));
        return 1;
    }
    const CsvExportDone done = write_csv_export(job, force);
    if (!done.error.isEmpty()) {
        cli_err(QStringLiteral("Failed to export: %1").arg(done.error));
        return 1;
    }
    if (!done.outcome.left_out.isEmpty() || !done.outcome.unreadable.isEmpty() ||
        !done.outcome.kept.isEmpty())
        cli_err(csv_export_status(done.outcome));
    cli_out(JsonLine()
                .str("csv", args.first())
                .number("files", job.file_count)
                .raw("cover_files", json_list(done.written))
                .text());
    return 0;
}

int cli_csv_import(const QStringList& arguments) {
    QStringList args = arguments;
    bool dry_run = false;
    int version = 3;
    while (!args.isEmpty() && args.first().startsWith("--")) {
        const QString option = args.takeFirst();
        if (option == "--dry-run") {
            dry_run = true;
        } else if (option == "--id3v2" && id3v2_version_named(args.value(0)) != 0) {
            version = id3v2_version_named(args.takeFirst());
        } else if (option == "--id3v2") {
            cli_err("--id3v2 takes 3 or 4");
            return 1;
        } else {
            cli_err(QStringLiteral("unknown option: %1").arg(option));
            return 1;
        }
    }
    if (args.size() < 2) {
        cli_err("usage: corvanel-cli csv-import [--dry-run] [--id3v2 3|4] CSV FILE...");
        return 1;
    }
    if (name_refused(args.first()))
        return 1;
    set_diagnostic_stream(stderr);
    std::vector<std::unique_ptr<AudioFile>> files;
    if (!open_all(args.mid(1), &files))
        return 1;
    const QString csv_path = args.first();
    const CsvTable table = read_csv_file(csv_path);
    if (!table.ok() || table.records.empty()) {
        cli_err(QStringLiteral("Failed to read CSV: %1")
                    .arg(table.ok() ? QStringLiteral("the file holds no record") : table.error));
        return 1;
    }
    const std::vector<AudioFile*> loaded = raw(files);
    QStringList names;
    for (const AudioFile* f : loaded)
        names << f->filename;
    const CsvImportPlan plan = plan_csv_import(table, names, csv_vocabulary(), csv_path);
    if (plan.problem == CsvImportPlan::Problem::InvalidHeader) {
        cli_err(csv_invalid_header_text());
        return 1;
    }
    if (plan.problem == CsvImportPlan::Problem::NoTagColumns) {
        cli_err("No recognized tag columns found in CSV.");
        return 1;
    }
    QStringList matched;
    for (const CsvImportRow& row : plan.matched) {
        JsonLine entry;
        entry.raw("no", row.no).str("filename", row.filename);
        if (row.cover_path.isEmpty())
            entry.null("cover");
        else
            entry.str("cover", QFileInfo(row.cover_path).fileName());
        matched << entry.text();
    }
    cli_out(JsonLine()
                .raw("matched", QStringLiteral("[") + matched.join(',') + QStringLiteral("]"))
                .raw("skipped", json_list(plan.skipped))
                .text());
    if (plan.matched.empty()) {
        cli_err("No matching files found.");
        return 1;
    }
    if (dry_run)
        return 0;
    const CsvImportWork work = csv_import_changes(plan, loaded);
    ApplyOptions options;
    options.jobs = cli_jobs();
    options.id3v2_version = version;
    const ApplyResult result = apply_plan(work.changes, options);
    const QStringList errors = work.cover_errors + result.errors;
    for (const QString& error : errors)
        cli_err(error);
    return errors.isEmpty() ? 0 : 1;
}
