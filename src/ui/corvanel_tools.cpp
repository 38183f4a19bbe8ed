#include "ui/corvanel.h"

#include "edit/apply_loop.h"
#include "edit/rename_apply.h"
#include "ui/dialogs/auto_numbering_dialog.h"
#include "ui/dialogs/file_rename_dialog.h"
#include "ui/dialogs/tag_from_filename_dialog.h"
#include "ui/dialogs/tool_report.h"
#include "ui/write_failures.h"

#include <QHash>

#include <algorithm>

// The tools that work from file names: rename from tags, tags from names, numbering.

void Corvanel::open_rename_dialog() {
    if (!tool_has_files(this, !audio_files.empty()))
        return;
    FileRenameDialog dialog(audio_files, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const std::vector<RenamePreviewEntry> data = dialog.get_rename_data();
    if (!data.empty())
        apply_rename_data(data);
}

void Corvanel::apply_rename_data(const std::vector<RenamePreviewEntry>& entries) {
    std::vector<RenameRequest> requests;
    requests.reserve(entries.size());
    for (const RenamePreviewEntry& entry : entries)
        requests.push_back({entry.audio_file, entry.new_name});
    const RenameResult result = apply_renames(requests);

    if (result.done_count() > 0) {
        // The record holds the files themselves, so undo finds them under their new names.
        QHash<const AudioFile*, std::shared_ptr<AudioFile>> owners;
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
    report_tool_result(&window, error_title, summary.arg(result.done_count()).arg(total),
                       result.errors, success.arg(result.done_count()), true);
}

void Corvanel::open_generate_tags_dialog() {
    if (!tool_has_files(this, !audio_files.empty()))
        return;
    TagFromFilenameDialog dialog(audio_files, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const std::vector<TagPreviewEntry> data = dialog.get_tag_data();
    if (!data.empty())
        apply_tag_data(data);
}

void Corvanel::apply_tag_data(const std::vector<TagPreviewEntry>& entries) {
    std::vector<FileChange> plan;
    plan.reserve(entries.size());
    for (const TagPreviewEntry& entry : entries) {
        FileChange change;
        change.file = entry.audio_file;
        for (const auto& [name, value] : entry.tags)
            change.tags.emplace_back(placeholder_tag_key(name), value);
        plan.push_back(std::move(change));
    }
    const ApplyResult result =
        run_plan(plan, QString("Generate tags (%1 files)").arg(plan.size()), false);
    finish_tag_tool(*this, result, entries.size(), "Apply Completed with Errors",
                    "Applied tags to %1 of %2 files.", "Applied tags to %1 files");
}

void Corvanel::open_auto_numbering_dialog() {
    if (!tool_has_files(this, !audio_files.empty()))
        return;
    AutoNumberingDialog dialog(audio_files, file_table, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const std::vector<NumberingEntry> data = dialog.get_numbering_data();
    if (!data.empty())
        apply_numbering_data(data);
}

void Corvanel::apply_numbering_data(const std::vector<NumberingEntry>& entries) {
    std::vector<FileChange> plan;
    plan.reserve(entries.size());
    for (const NumberingEntry& entry : entries) {
        FileChange change;
        change.file = entry.audio_file;
        change.tags.emplace_back("tracknumber", entry.track_number);
        plan.push_back(std::move(change));
    }
    const ApplyResult result =
        run_plan(plan, QString("Auto-numbering (%1 files)").arg(plan.size()));
    finish_tag_tool(*this, result, entries.size(), "Numbering Completed with Errors",
                    "Numbered %1 of %2 files.", "Numbered %1 files");
}
