/*
 * Converts a text tool's changes into preview cells and into the edits to apply. In both, a change
 * refers to its file and tag by position, so the lists passed in must be the ones the changes were
 * computed from, in the same order.
 */
#include "ui/dialogs/text_change_rows.h"

#include "model/audio_file.h"
#include "text/tag_vocabulary.h"
#include "ui/dialogs/tool_dialog.h"

// Each call creates new items, which the caller must place in a table or delete.
std::vector<QTableWidgetItem*> TextChangeRows::cells(int row) const {
    const TextChange& c = change(row);
    return {preview_cell(file_names[c.file]), preview_cell(tag_labels[c.tag]),
            preview_cell(c.before),
            c.skipped.isEmpty() ? changed_cell(c.after) : problem_cell(c.skipped)};
}

TextChangeRows text_change_rows(std::vector<TextChange> changes,
                                const std::vector<std::shared_ptr<AudioFile>>& files,
                                const std::vector<const TagInfoEntry*>& tags) {
    TextChangeRows rows;
    rows.changes = std::make_shared<const std::vector<TextChange>>(std::move(changes));
    rows.file_names.reserve(int(files.size()));
    for (const auto& file : files)
        rows.file_names << file->filename;
    for (const TagInfoEntry* tag : tags)
        rows.tag_labels << tag->label;
    return rows;
}

std::vector<TagValueChange> tag_value_changes(const std::vector<TextChange>& changes,
                                              const std::vector<std::shared_ptr<AudioFile>>& files,
                                              const std::vector<const TagInfoEntry*>& tags) {
    std::vector<TagValueChange> out;
    out.reserve(changes.size());
    // A non-empty skipped reason drops the change, so the result can be shorter than the preview.
    // Each edit gets a plain pointer, so the caller's list must keep the file alive.
    for (const TextChange& c : changes)
        if (c.skipped.isEmpty())
            out.push_back({files[size_t(c.file)].get(), tags[size_t(c.tag)]->key, c.after});
    return out;
}
