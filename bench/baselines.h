#pragma once

#include "model/audio_file.h"

#include <QStringList>

#include <memory>
#include <vector>

// Work that several scenarios time the same way.
namespace bench {

// What a minimal reader does, on one thread: open, read the common tag fields and the stream
// length, close. Returns the seconds it took.
double plain_taglib_read(const QStringList& files);

// A plain TagLib loop: open each file, set the title, save with TagLib's defaults.
double plain_taglib_save(const QStringList& files, const char* title);

// Every file opened through the model, its ten tags read (and its file information when
// asked), and kept alive so memory can be measured while they are held.
struct ModelLoad {
    std::vector<std::unique_ptr<AudioFile>> held;
    size_t failed = 0;
    double seconds = 0;
};
ModelLoad model_load(const QStringList& files, bool with_file_info);

} // namespace bench
