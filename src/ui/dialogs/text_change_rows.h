#pragma once

#include "edit/tool_plans.h"
#include "tools/text_changes.h"

#include <QStringList>

#include <memory>
#include <vector>

class AudioFile;
class QTableWidgetItem;
struct TagInfoEntry;

// What the text tools' previews show of their changes, copied out of the dialog's state so the
// rows can still be made after the next change of the options has replaced that state.
struct TextChangeRows {
    std::shared_ptr<const std::vector<TextChange>> changes;
    QStringList file_names; // by position in the file list
    QStringList tag_labels; // by position in the list of target tags

    int count() const { return int(changes->size()); }
    const TextChange& change(int row) const { return (*changes)[size_t(row)]; }
    // File name, tag, the value before and, on yellow, the value after; for a value the tool
    // skips, the reason in red.
    std::vector<QTableWidgetItem*> cells(int row) const;
};

// The changes as the window applies them, in the order of the rows; skipped values are left out.
std::vector<TagValueChange> tag_value_changes(const std::vector<TextChange>& changes,
                                              const std::vector<std::shared_ptr<AudioFile>>& files,
                                              const std::vector<const TagInfoEntry*>& tags);

TextChangeRows text_change_rows(std::vector<TextChange> changes,
                                const std::vector<std::shared_ptr<AudioFile>>& files,
                                const std::vector<const TagInfoEntry*>& tags);
