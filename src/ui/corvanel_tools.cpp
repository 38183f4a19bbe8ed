/*
 * Opens the rename, tags-from-names and numbering dialogs and carries out what they return.
 * Renames take their own path: the entries become requests for apply_renames, and the ones that
 * succeeded go into a single undo record. The two tag-writing tools turn their entries into a plan
 * for run_plan and share one closing report. The error summaries set the files done against the
 * entries the dialog returned, not against the size of the plan.
 */
#include "ui/corvanel.h"

#include "edit/apply_loop.h"
#include "edit/rename_apply.h"
#include "ui/dialogs/auto_numbering_dialog.h"
#include "ui/dialogs/file_rename_dialog.h"
#include "ui/dialogs/tag_from_filename_dialog.h"
#include "ui/dialogs/tool_report.h"

#include <QHash>

#include <algorithm>

// The tools that work from file names: rename from tags, tags from names, numbering.

void Corvanel::open_rename_dialog() {
    run_tool_dialog<FileRenameDialog>(
        this, !audio_files.empty(), &FileRenameDialog::get_rename_data,
        [this](const auto& data) { apply_rename_data(data); }, audio_files);
}

void Corvanel::apply_rename_data(const std::vector<RenamePreviewEntry>& entries) {
    std::vector<RenameRequest> requests;
    requests.reserve(entries.size());
    for (const RenamePreviewEntry& entry : entries)
        requests.push_back({entry.audio_file, entry.new_name});
    const RenameResult result = apply_renames(requests);

    // With no file renamed no record is pushed, so the next undo still reaches the step before
    // this one.
    if (result.done_count() > 0) {
        // The record holds the files themselves, so undo finds them under their new names.
        QHash<const AudioFile*, std::shared_ptr<AudioFile>> owners;
        // The rename result names files by address while the record holds shared pointers, so the
        // owners are looked up here. Building the map once spares a scan of audio_files for each
        // rename; an address not in it would give an empty pointer.
        for (const auto& file : audio_files)
            owners.insert(file.get(), file);
        UndoRecord record;
        record.type = "rename";
        record.description = QString("Rename %1 files").arg(result.done_count());
        for (const RenamedFile& done : result.done)
            record.renames.push_back(
                {owners.value(done.file), done.old_filepath, done.old_filename});
        push_undo_record(undo_stack, std::move(record));
    }
    // Stands outside the block above, so the table is refreshed even when every rename failed.
    update_file_table();
    report_tool_result(
        this, "Rename Completed with Errors",
        QString("Renamed %1 of %2 files.").arg(result.done_count()).arg(entries.size()),
        result.errors, QString("Renamed %1 files").arg(result.done_count()), true);
}

// Shared end of the two tag-writing tools: the report.
static void finish_tag_tool(Corvanel& window, const ApplyResult& result, size_t total,
                            const QString& error_title, const QString& summary,
                            const QString& success) {
    // Both texts are filled in whatever the outcome: with 3 files done out of 5 entries, numbering
    // gets "Numbered 3 of 5 files." and "Numbered 3 files".
    report_tool_result(&window, error_title, summary.arg(result.done_count()).arg(total),
                       result.errors, success.arg(result.done_count()), true);
}

void Corvanel::open_generate_tags_dialog() {
    run_tool_dialog<TagFromFilenameDialog>(
        this, !audio_files.empty(), &TagFromFilenameDialog::get_tag_data,
        [this](const auto& data) { apply_tag_data(data); }, audio_files);
}

void Corvanel::apply_tag_data(const std::vector<TagPreviewEntry>& entries) {
    const std::vector<FileChange> plan = tags_from_names_plan(entries);
    const ApplyResult result =
        run_plan(plan, QString("Generate tags (%1 files)").arg(plan.size()), false);
    finish_tag_tool(*this, result, entries.size(), "Apply Completed with Errors",
                    "Applied tags to %1 of %2 files.", "Applied tags to %1 files");
}

void Corvanel::open_auto_numbering_dialog() {
    run_tool_dialog<AutoNumberingDialog>(
        this, !audio_files.empty(), &AutoNumberingDialog::get_numbering_data,
        [this](const auto& data) { apply_numbering_data(data); }, audio_files, file_table);
}

void Corvanel::apply_numbering_data(const std::vector<NumberingEntry>& entries) {
    const std::vector<FileChange> plan = numbering_plan(entries);
    const ApplyResult result =
        run_plan(plan, QString("Auto-numbering (%1 files)").arg(plan.size()));
    finish_tag_tool(*this, result, entries.size(), "Numbering Completed with Errors",
                    "Numbered %1 of %2 files.", "Numbered %1 files");
}
