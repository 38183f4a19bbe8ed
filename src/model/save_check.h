#pragma once

#include "model/audio_format.h"
#include "model/file_commit.h"
#include "model/loaded_state.h"

#include <optional>

class SaveStream;

// TagLib trusts what a damaged file says about itself and can write a file that it no
// longer reads (an ID3v1 tag standing inside the FLAC metadata, say, is written back over
// the new blocks). The new content is still in memory when this runs: it must open as the
// same kind of file the load accepts, or the save is refused and the file stays as it was.
// Throws AudioFileError.
//
// Given `written`, the same reading also fills it with what load keeps of the new content,
// so that a caller who reads the file again after the save need not; it stays empty when
// load would refuse that content (the save is not refused for that).
void check_new_content_opens(SaveStream& stream, AudioFormat format,
                             std::optional<LoadedState>* written = nullptr);

// The order every save of a tag or chunk keeps, and the only way the model's saves reach the
// disk: the new content is checked to open (above) while it is still in memory, and only
// then committed (commit_save). Nothing is written when the check fails. `written` is only
// set once the commit has succeeded.
CommitResult commit_checked(SaveStream& stream, AudioFormat format,
                            std::optional<LoadedState>* written = nullptr);
