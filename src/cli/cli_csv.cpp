/*
 * Carries tags between audio files and a CSV file, one verb for each direction. Both take the CSV
 * path as the first operand and the audio files after it, and both stop unless every file opens.
 * Export prepares a job, checks it for conflicts and only then writes. Import reads the table,
 * matches its rows to the files, prints the match and then applies the changes through cli_apply.
 */
#include "cli.h"
#include "cli_files.h"
#include "json_line.h"

#include "edit/apply_loop.h"
#include "edit/csv_exchange.h"
#include "model/audio_file.h"
#include "model/diagnostics.h"
#include "model/local_names.h"
#include "text/tag_vocabulary.h"
#include "tools/csv_codec.h"
#include "tools/csv_tags.h"

#include <QFileInfo>

#include <memory>
#include <vector>

namespace {

// Two items give ["a","b"] and an empty list gives [], so the result can go into a line as a raw
// value.
QString json_list(const QStringList& items) {
    QStringList quoted;
    for (const QString& item : items)
        quoted << JsonLine::quote(item);
    return QStringLiteral("[") + quoted.join(',') + QStringLiteral("]");
}

} // namespace

int cli_csv_export(const QStringList& arguments) {
    VerbOptions verb;
    verb.usage = "usage: corvanel-cli csv-export [--force] OUT.csv FILE...";
    verb.flags = QStringList{"--force"};
    // The CSV path and at least one audio file.
    verb.min_operands = 2;
    VerbArgs parsed;
    if (!parse_verb_args(arguments, verb, &parsed))
        return parsed.refused_status();
    const QStringList& args = parsed.operands;
    const bool force = parsed.has("--force");
    if (name_refused(args.first()))
        return 1;
    // Every file or none: the rows are numbered by the files' places.
    const OpenedFiles opened = open_files(args.mid(1));
    if (!opened.all_opened)
        return 1;
    const CsvExportJob job = prepare_csv_export(opened.raw(), default_tag_order(), args.first());
    if (!job.error.isEmpty()) {
        cli_err(QStringLiteral("Failed to export: %1").arg(job.error));
        return 1;
    }
    // Checked between preparing and writing, so a refusal here leaves the existing images as they
    // are; the same flag is handed on to the write.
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
    // These are remarks on an export that went through: they go to standard error and the status
    // stays 0.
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
    VerbOptions verb;
    verb.usage = "usage: corvanel-cli csv-import [--dry-run] [--id3v2 3|4] CSV FILE...";
    verb.flags = QStringList{"--dry-run"};
    verb.id3v2 = true;
    verb.min_operands = 2;
    VerbArgs parsed;
    if (!parse_verb_args(arguments, verb, &parsed))
        return parsed.refused_status();
    const QStringList& args = parsed.operands;
    if (name_refused(args.first()))
        return 1;
    // Every file or none: a row goes to the file at its place.
    const OpenedFiles opened = open_files(args.mid(1));
    if (!opened.all_opened)
        return 1;
    const QString csv_path = args.first();
    const CsvTable table = read_csv_file(csv_path);
    // A table can be read without error and still hold no record; it then has no error text of its
    // own, so one is supplied.
    if (!table.ok() || table.records.empty()) {
        cli_err(QStringLiteral("Failed to read CSV: %1")
                    .arg(table.ok() ? QStringLiteral("the file holds no record") : table.error));
        return 1;
    }
    const std::vector<AudioFile*> loaded = opened.raw();
    QStringList names;
    // Built in the order of the opened files, because the plan is made from these names and its
    // changes are later drawn from the file list itself.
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
    // Printed before the check for an empty match, so the skipped entries are reported even when
    // nothing matched. It describes the plan, not the outcome: a file that later fails to write is
    // still listed as matched.
    cli_out(JsonLine()
                .raw("matched", QStringLiteral("[") + matched.join(',') + QStringLiteral("]"))
                .raw("skipped", json_list(plan.skipped))
                .text());
    if (plan.matched.empty()) {
        cli_err("No matching files found.");
        return 1;
    }
    const CsvImportWork work = csv_import_changes(plan, loaded);
    // A cover error makes the verb end with 1 but does not hold back the changes that could be
    // built. cli_apply may raise the status and never lowers it, so the 1 survives a successful
    // write.
    int status = work.cover_errors.isEmpty() ? 0 : 1;
    for (const QString& error : work.cover_errors)
        cli_err(error);
    cli_apply(work.changes, parsed, true, &status);
    return status;
}
