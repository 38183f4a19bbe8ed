/*
 * Gathers the values a transform would alter, leaving the writing to the caller.
 */
#include "tools/text_changes.h"

std::vector<TextChange>
collect_text_changes(int file_count, int tag_count,
                     const std::function<QString(int file, int tag)>& value_of,
                     const std::function<QString(const QString&)>& transform) {
    std::vector<TextChange> changes;
    if (tag_count <= 0)
        return changes;
    for (int file = 0; file < file_count; ++file) {
        for (int tag = 0; tag < tag_count; ++tag) {
            QString before = value_of(file, tag);
            if (before.isEmpty())
                continue;
            QString after = transform(before);
            // The strings are moved only after the comparison has read them. `skipped` is not
            // given and stays empty, so each entry starts as a change to write.
            if (after != before)
                changes.push_back({file, tag, std::move(before), std::move(after)});
        }
    }
    return changes;
}
