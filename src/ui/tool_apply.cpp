#include "ui/tool_apply.h"

#include "ui/corvanel.h"
#include "ui/write_failures.h"

ApplyResult apply_tool_plan(Corvanel& window, const std::vector<FileChange>& plan,
                            const QString& undo_description, bool reload_after_save) {
    // The loop has read a failed file back already; its options keep the editor's typing.
    ApplyOptions options = window_apply_options(window, undo_description.arg(plan.size()));
    options.reload_after_save = reload_after_save;
    const ApplyResult result = apply_plan(plan, options);
    window._update_rows_in_table(result.touched);
    if (holds_current_file(window, result.done))
        window.load_tag_editor();
    return result;
}
