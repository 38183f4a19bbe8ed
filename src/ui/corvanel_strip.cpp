/*
 * Removes tags in two steps: the strip methods choose the files and ask, the apply methods build
 * one change per file, write them through run_plan and report. The apply methods do not ask
 * anything themselves, so a direct caller must have settled that first. Stripping all tags leaves
 * an undo record, stripping RIFF INFO does not.
 */
#include "ui/corvanel.h"

#include "edit/tool_plans.h"
#include "ui/dialogs/tool_report.h"
#include "ui/prompts.h"

// The strip commands: all tags, or the RIFF INFO chunks of WAV files.

std::vector<AudioFile*> Corvanel::_strip_targets(bool* selected_only) const {
    // One selected row does not narrow the command down: only a choice of several does.
    const std::vector<int> rows = _selected_rows();
    *selected_only = rows.size() > 1;
    // These are plain pointers to files that audio_files keeps alive, so the list must hold on to
    // them until the run is over. Of 10 files, 3 selected rows give 3 targets, while 1 or none
    // gives all 10.
    std::vector<AudioFile*> targets;
    if (*selected_only) {
        for (int row : rows)
            if (row >= 0 && size_t(row) < audio_files.size())
                targets.push_back(audio_files[size_t(row)].get());
    } else {
        for (const auto& file : audio_files)
            targets.push_back(file.get());
    }
    return targets;
}

void Corvanel::strip_tags() {
    if (!tool_has_files(this, !audio_files.empty()))
        return;
    bool selected_only = false;
    const std::vector<AudioFile*> targets = _strip_targets(&selected_only);
    // The question says "all" when a single row is selected, so the user can see that the
    // selection did not limit the command.
    const QString scope = selected_only ? QString("%1 selected files").arg(targets.size())
                                        : QString("all %1 files").arg(targets.size());
    // No is the default button, and any answer other than Yes leaves the files untouched.
    if (prompts().warning_question(this, "Strip Tags",
                                   QString("This will remove ALL tags (including cover art) from "
                                           "%1.\n\nContinue?")
                                       .arg(scope),
                                   QMessageBox::Yes | QMessageBox::No,
                                   QMessageBox::No) != QMessageBox::Yes)
        return;
    apply_strip_tags(targets);
}

void Corvanel::apply_strip_tags(const std::vector<AudioFile*>& targets) {
    std::vector<FileChange> plan;
    plan.reserve(targets.size());
    for (AudioFile* file : targets)
        plan.push_back(strip_tags_change(file));
    // The text is not empty, which is what makes run_plan store an undo record. It names the
    // planned number, while the report below uses the result's count, which can be smaller after
    // errors or a cancel.
    const ApplyResult result = run_plan(plan, QString("Strip tags from %1 files").arg(plan.size()));
    const int done = result.done_count();
    report_tool_result(this, "Completed with Errors",
                       QString("Stripped tags from %1 file(s).").arg(done), result.errors,
                       QString("Stripped tags from %1 file(s)").arg(done), false);
}

void Corvanel::strip_riff_info() {
    if (!tool_has_files(this, !audio_files.empty()))
        return;
    bool selected_only = false;
    std::vector<AudioFile*> wav_files;
    for (AudioFile* file : _strip_targets(&selected_only))
        if (file->has_riff_info())
            wav_files.push_back(file);
    // Only the targets were searched: with several rows selected, this can appear although
    // unselected files do have such chunks.
    if (wav_files.empty()) {
        prompts().information(this, "No RIFF INFO", "No WAV files with RIFF INFO chunks found.");
        return;
    }
    if (prompts().warning_question(this, "Strip RIFF INFO",
                                   QString("Remove RIFF INFO chunks from %1 WAV file(s)?\n\n"
                                           "ID3v2 tags will be preserved.")
                                       .arg(wav_files.size()),
                                   QMessageBox::Yes | QMessageBox::No,
                                   QMessageBox::No) != QMessageBox::Yes)
        return;
    apply_strip_riff_info(wav_files);
}

// The empty undo text passed to run_plan is what keeps it from storing a record; a real
// description here would offer an undo for this command.
void Corvanel::apply_strip_riff_info(const std::vector<AudioFile*>& wav_files) {
    std::vector<FileChange> plan;
    plan.reserve(wav_files.size());
    for (AudioFile* file : wav_files)
        plan.push_back(strip_riff_change(file));
    // Nothing to undo: the lists are gone from the files for good.
    const ApplyResult result = run_plan(plan, QString());
    const int done = result.done_count();
    // Not a silent gap in the count: the user learns which file kept its lists.
    const QStringList& errors = result.errors;
    report_tool_result(this, "Completed with Errors",
                       QString("Stripped RIFF INFO from %1 file(s).").arg(done), errors,
                       QString("Stripped RIFF INFO from %1 WAV file(s)").arg(done), false);
}
