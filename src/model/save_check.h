#pragma once

#include "model/audio_file.h"

class SaveStream;

// TagLib trusts what a damaged file says about itself and can write a file that it no
// longer reads (an ID3v1 tag standing inside the FLAC metadata, say, is written back over
// the new blocks). The new content is still in memory when this runs: it must open as the
// same kind of file the load accepts, or the save is refused and the file stays as it was.
void check_new_content_opens(SaveStream& stream, AudioFile::Format format);
