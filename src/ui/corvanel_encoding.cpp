/*
 * Hands the repairs picked in a dialog to run_plan as one change per file, then reports how many
 * tag values were written.
 */
#include "ui/corvanel.h"

#include "edit/tool_plans.h"
#include "text/tag_vocabulary.h"
#include "ui/dialogs/fix_encoding_dialog.h"
#include "ui/dialogs/tool_report.h"

// The text-encoding repair: run the dialog, then write its values as the other text tools do.

void Corvanel::open_fix_encoding() {
    run_tool_dialog<FixEncodingDialog>(
        this, !audio_files.empty(), &FixEncodingDialog::get_repair_data,
        [this](const auto& data) { apply_encoding_data(data); }, audio_files, TAG_INFO());
}

void Corvanel::apply_encoding_data(const std::vector<TagValueChange>& changes) {
    const std::vector<FileChange> plan = group_by_file(changes);
    // The undo text is fixed before the run, so its number is the files planned, not the files
    // that end up written.
    const ApplyResult result =
        run_plan(plan, QString("Fix text encoding (%1 files)").arg(plan.size()));
    const int count = values_written(plan, result);
    report_tool_result(this, "Completed with Errors",
                       QString("Repaired %1 tag value(s).").arg(count), result.errors,
                       QString("Repaired %1 tag value(s)").arg(count), false);
}
