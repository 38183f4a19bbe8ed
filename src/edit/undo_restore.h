#pragma once

#include "edit/apply_loop.h"
#include "model/undo_record.h"

#include <memory>
#include <vector>

// Writes a tag record back: each recorded file that is still loaded under its recorded path
// gets its ten recorded tags, is saved with `id3v2_version` and read back; files no longer
// loaded are skipped silently. The cover is written only where the file's cover now differs
// from the recorded one, and never where the record could not read it, so pictures the
// undone command left alone stay exactly as they are (a file may hold several).
RestoreResult restore_tag_record(const UndoRecord& record,
                                 const std::vector<std::shared_ptr<AudioFile>>& loaded,
                                 int id3v2_version);

// The record of what the writes in `written` changed, in their order; files whose write
// changed nothing keep an entry without changes, so the record still names them. Cover bytes
// that several files had are kept once.
UndoRecord record_of_writes(const std::vector<WrittenFile>& written, const QString& description);

// The plan of that restore, built against the files' state at this moment.
std::vector<FileChange> restore_plan(const UndoRecord& record,
                                     const std::vector<std::shared_ptr<AudioFile>>& loaded);
