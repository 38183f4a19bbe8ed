#pragma once

#include <QString>

#include <functional>
#include <vector>

// One tag value that a text tool would change.
struct TextChange {
    int file = 0; // position in the file list
    int tag = 0;  // position in the list of target tags
    QString before;
    QString after;
    // Why the tool leaves this value as it is although it would change it; empty for a change
    // to write. A skipped value is shown, never written.
    QString skipped;
};

// Walks the files in list order and, within each, the target tags in their order; an empty
// value is skipped, every other one goes through `transform`, and a result that differs from
// the value is a change. `value_of(file, tag)` answers the value as it stands in memory.
std::vector<TextChange>
collect_text_changes(int file_count, int tag_count,
                     const std::function<QString(int file, int tag)>& value_of,
                     const std::function<QString(const QString&)>& transform);
