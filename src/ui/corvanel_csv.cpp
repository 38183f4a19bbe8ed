/*
 * Exports the tags of all loaded files to a CSV file and imports them from one. The checks,
 * questions and messages are here, while helpers do the reading, matching and writing. Export
 * prepares a job, asks about images already there and then writes. Import reads the table, plans
 * it against the loaded file names and asks, and only after a yes does it build the changes for
 * run_plan.
 */
#include "ui/corvanel.h"

#include "edit/apply_loop.h"
#include "edit/csv_exchange.h"
#include "tools/csv_codec.h"
#include "tools/csv_tags.h"
#include "ui/prompts.h"

#include <QFileInfo>
#include <QStatusBar>

#include <algorithm>

namespace {

const char* const CSV_FILTER = "CSV Files (*.csv);;All Files (*.*)";

// Borrowed pointers in the order of the list; the list keeps the ownership.
std::vector<AudioFile*> raw(const std::vector<std::shared_ptr<AudioFile>>& files) {
    std::vector<AudioFile*> out;
    out.reserve(files.size());
    for (const auto& f : files)
        out.push_back(f.get());
    return out;
}

} // namespace

QString Corvanel::_build_csv_default_name() const {
    return build_csv_default_name(csv_name_tags(raw(audio_files)));
}

void Corvanel::export_tags_to_csv() {
    if (audio_files.empty()) {
        prompts().information(this, "No Files", "Please add audio files first.");
        return;
    }
    const QString path =
        prompts().save_file_name(this, "Export Tags to CSV", _build_csv_default_name(), CSV_FILTER);
    if (path.isEmpty())
        return;
    // Prepared before anything is asked, because the job is what tells which image files already
    // exist.
    const CsvExportJob job = prepare_csv_export(raw(audio_files), tag_order, path);
    if (!job.error.isEmpty()) {
        prompts().critical(this, "Export Error", QString("Failed to export: %1").arg(job.error));
        return;
    }
    // Image files of these names may be the user's own pictures: never replaced unasked.
    const bool replace =
        !job.existing.isEmpty() &&
        ask_yes(this, "Export Tags to CSV", csv_replace_question(job.existing), QMessageBox::No);
    const CsvExportDone done = write_csv_export(job, replace);
    if (!done.error.isEmpty()) {
        prompts().critical(this, "Export Error", QString("Failed to export: %1").arg(done.error));
        return;
    }
    statusBar()->showMessage(csv_export_status(done.outcome));
}

void Corvanel::import_tags_from_csv() {
    if (audio_files.empty()) {
        prompts().information(this, "No Files", "Please add audio files first.");
        return;
    }
    const QString path =
        prompts().open_file_name(this, "Import Tags from CSV", QString(), CSV_FILTER);
    if (path.isEmpty())
        return;
    CsvTable table = read_csv_file(path);
    // A file that can be read but has no records is turned into a read error, so that it takes the
    // same way out as an unreadable one.
    if (table.ok() && table.records.empty())
        table.error = "the file holds no record";
    if (!table.ok()) {
        prompts().critical(this, "Import Error",
                           QString("Failed to read CSV: %1").arg(table.error));
        return;
    }

    // Position i in names and position i in loaded are the same file; the plan is made from the
    // names and the changes from the pointers, so neither may be sorted or filtered alone.
    const std::vector<AudioFile*> loaded = raw(audio_files);
    QStringList names;
    for (const AudioFile* f : loaded)
        names << f->filename;
    const CsvImportPlan plan = plan_csv_import(table, names, csv_vocabulary(), path);
    table = CsvTable(); // the cells live on in the plan; the rest can go
    if (plan.problem == CsvImportPlan::Problem::InvalidHeader) {
        prompts().critical(this, "Import Error", csv_invalid_header_text());
        return;
    }
    if (plan.problem == CsvImportPlan::Problem::NoTagColumns) {
        prompts().critical(this, "Import Error", "No recognized tag columns found in CSV.");
        return;
    }
    // Tested after the header and the columns, so the user hears of the more basic problem first.
    if (plan.matched.empty()) {
        prompts().warning(this, "Import Error", csv_no_match_text(plan.skipped));
        return;
    }
    if (!ask_yes(this, "Import Tags from CSV", csv_confirm_text(plan), QMessageBox::No))
        return;

    const CsvImportWork work = csv_import_changes(plan, loaded);
    const ApplyResult result =
        run_plan(work.changes, QString("Import CSV (%1 files)").arg(work.changes.size()));

    // Covers that failed while the changes were built are listed before the errors of the run.
    // Either kind brings up the warning, even if files were saved, and done_count tells how many.
    const QStringList errors = work.cover_errors + result.errors;
    if (!errors.isEmpty()) {
        prompts().warning(this, "Import Completed with Errors",
                          csv_import_errors_text(result.done_count(), errors));
        return;
    }
    statusBar()->showMessage(
        csv_import_status(result.done_count(), plan.skipped.size(), QFileInfo(path).fileName()));
}
