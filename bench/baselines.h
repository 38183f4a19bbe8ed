#pragma once

#include "model/audio_file.h"

#include <QStringList>

#include <taglib/tfile.h>

#include <memory>
#include <vector>

// Work that several scenarios time the same way.
namespace bench {

// What a minimal reader does, on one thread: open, read the common tag fields and the stream
// length, close. Returns the seconds it took.
double plain_taglib_read(const QStringList& files);

// A plain TagLib loop: open each file, set the title, save as below.
double plain_taglib_save(const QStringList& files, const char* title);

// Saves `file` with TagLib writing what the program writes: MP3 and WAV with only their
// ID3v2.3 tag, the others with TagLib's defaults. TagLib's defaults would add an ID3v1 tag
// to MP3 files and a RIFF INFO list to WAV files and write ID3v2.4, so a scenario that takes
// turns between the plain loop and the program would time the program turning every file
// back into its own form (a WAV file without its INFO list is a new file, synced to disk)
// rather than the same writes.
bool save_as_the_program_writes(TagLib::File& file);

// Every file opened through the model, its ten tags read (and its file information when
// asked), and kept alive so memory can be measured while they are held.
struct ModelLoad {
    std::vector<std::unique_ptr<AudioFile>> held;
    size_t failed = 0;
    double seconds = 0;
};
ModelLoad model_load(const QStringList& files, bool with_file_info);

} // namespace bench
