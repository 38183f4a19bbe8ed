/*
 * Turns files into preview entries and then turns those same entries into the FileChange list for
 * the apply loop. The plan functions copy the numbers and tag values out of the entries and
 * compute none anew, so what was previewed is what gets planned. Both mark their changes
 * refuse_stale, which makes write_change throw when a planned tag differs on disk from what the
 * file object held.
 */
#include "edit/name_plans.h"

std::vector<NumberingEntry> numbering_entries(const std::vector<AudioFile*>& files,
                                              const NumberingOptions& options) {
    QStringList extensions;
    extensions.reserve(int(files.size()));
    for (const AudioFile* file : files)
        extensions << file->extension;
    // numbers[i] belongs to files[i]: the loop below needs one text per file, in the same order.
    const QStringList numbers = numbering_texts(extensions, options);
    std::vector<NumberingEntry> entries;
    entries.reserve(files.size());
    for (size_t i = 0; i < files.size(); ++i)
        entries.push_back({files[i], numbers[int(i)]});
    return entries;
}

std::vector<FileChange> numbering_plan(const std::vector<NumberingEntry>& entries) {
    std::vector<FileChange> plan;
    plan.reserve(entries.size());
    for (const NumberingEntry& entry : entries) {
        plan.emplace_back(entry.audio_file,
                          std::vector<std::pair<QString, QString>>{
                              {QStringLiteral("tracknumber"), entry.track_number}});
        plan.back().refuse_stale = true; // the preview showed the numbers it replaces
    }
    return plan;
}

TagPreviewEntry tag_preview_entry(AudioFile* file, const FilenamePattern& pattern, bool zero_pad) {
    std::optional<ValueMap> values = pattern_match(name_without_extension(file->filename), pattern);
    if (!values)
        return {file, {}, false};
    // Comes before the has_value test, so `valid` judges the values as they will be written.
    apply_number_treatment(*values, zero_pad);
    const bool valid = has_value(*values);
    return {file, std::move(*values), valid};
}

std::vector<FileChange> tags_from_names_plan(const std::vector<TagPreviewEntry>& entries) {
    std::vector<FileChange> plan;
    for (const TagPreviewEntry& entry : entries) {
        if (!entry.valid)
            continue;
        FileChange change(entry.audio_file);
        change.refuse_stale = true; // the preview showed what it replaces
        // A valid entry may hold empty values beside filled ones; those are planned as well.
        for (const auto& [name, value] : entry.tags)
            change.tags.emplace_back(placeholder_tag_key(name), value);
        plan.push_back(std::move(change));
    }
    return plan;
}
