/*
 * Opens the find-and-replace and case-conversion dialogs and writes the tag values they hand back.
 * Each open method gives run_tool_dialog the loaded files, a getter for the dialog's result and a
 * lambda that leads to the matching apply method. Both apply methods share one helper, which
 * groups the flat list of value changes by file, runs the resulting plan through the window and
 * returns the number of values for the report.
 */
#include "ui/corvanel.h"

#include "edit/tool_plans.h"
#include "text/tag_vocabulary.h"
#include "ui/dialogs/case_convert_dialog.h"
#include "ui/dialogs/find_replace_dialog.h"
#include "ui/dialogs/tool_report.h"

// The tools that rewrite tag text: find and replace, case conversion.

namespace {

// Both tools count tag values, not files: a file that failed adds none of its values.
int apply_text_changes(Corvanel& window, const std::vector<TagValueChange>& changes,
                       const QString& undo_description, QStringList* errors) {
    const std::vector<FileChange> plan = group_by_file(changes);
    // The undo text arrives with its %1 still open, because the number of files is known only
    // after the grouping: five changes spread over two files give "(2 files)".
    const ApplyResult result = window.run_plan(plan, undo_description.arg(plan.size()));
    *errors = result.errors;
    return values_written(plan, result);
}

} // namespace

void Corvanel::open_find_replace() {
    run_tool_dialog<FindReplaceDialog>(
        this, !audio_files.empty(), &FindReplaceDialog::get_replace_data,
        [this](const auto& data) { apply_replace_data(data); }, audio_files, TAG_INFO());
}

void Corvanel::apply_replace_data(const std::vector<TagValueChange>& changes) {
    QStringList errors;
    const int count = apply_text_changes(*this, changes, "Find & Replace (%1 files)", &errors);
    report_tool_result(this, "Completed with Errors",
                       QString("Applied %1 replacement(s).").arg(count), errors,
                       QString("Replaced %1 tag value(s)").arg(count), false);
}

void Corvanel::open_case_convert() {
    run_tool_dialog<CaseConvertDialog>(
        this, !audio_files.empty(), &CaseConvertDialog::get_convert_data,
        [this](const auto& data) { apply_convert_data(data); }, audio_files, TAG_INFO());
}

void Corvanel::apply_convert_data(const std::vector<TagValueChange>& changes) {
    QStringList errors;
    const int count = apply_text_changes(*this, changes, "Case convert (%1 files)", &errors);
    report_tool_result(this, "Completed with Errors",
                       QString("Converted %1 tag value(s).").arg(count), errors,
                       QString("Converted %1 tag value(s)").arg(count), false);
}
