#pragma once

#include "edit/apply_loop.h"
#include "tools/filename_pattern.h"
#include "tools/numbering.h"

#include <QString>

#include <vector>

// The plans of the numbering and tags-from-names tools, built the same way for the window's
// previews and for corvanel-cli: what each file would get, then the changes the apply loop
// writes.

// One file of the numbering preview.
struct NumberingEntry {
    AudioFile* audio_file = nullptr;
    QString track_number;
};

// The new track number of each file, counted through them in the order given.
std::vector<NumberingEntry> numbering_entries(const std::vector<AudioFile*>& files,
                                              const NumberingOptions& options);

// Sets the track number of every entry.
std::vector<FileChange> numbering_plan(const std::vector<NumberingEntry>& entries);

// One file of the tags-from-names preview.
struct TagPreviewEntry {
    AudioFile* audio_file = nullptr;
    ValueMap tags;      // empty when the name did not match
    bool valid = false; // some value is not empty
};

// What a usable pattern takes from the file's name (without its extension), numbers treated
// as `zero_pad` asks; a name that does not match gives no values at all.
TagPreviewEntry tag_preview_entry(AudioFile* file, const FilenamePattern& pattern, bool zero_pad);

// Sets the values of every valid entry; an entry that is not valid is left out.
std::vector<FileChange> tags_from_names_plan(const std::vector<TagPreviewEntry>& entries);
