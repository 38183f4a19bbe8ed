#include "ui/tool_apply.h"

#include "ui/corvanel.h"
#include "ui/write_failures.h"

#include <algorithm>

ApplyResult apply_tool_plan(Corvanel& window, const std::vector<FileChange>& plan,
                            const QString& undo_description) {
    ApplyOptions options;
    options.id3v2_version = window.id3_version();
    options.before = [&](const std::vector<AudioFile*>& files) {
        window._capture_undo_state(files, undo_description.arg(files.size()));
    };
    const ApplyResult result = apply_plan(plan, options);
    window._update_rows_in_table(result.touched);

    AudioFile* current = window.current_file.get();
    const auto holds = [current](const std::vector<AudioFile*>& files) {
        return current && std::find(files.begin(), files.end(), current) != files.end();
    };
    if (holds(result.done))
        window.load_tag_editor();
    else if (holds(result.failed))
        reread_current_file(window);
    return result;
}
