#pragma once

#include "model/audio_format.h"

#include <QString>

class SaveStream;

// Checks made before TagLib sees a file, for damage that TagLib 1.13 handles by harming the
// file or the program instead of failing. Each answers the reason to give the user, or ""
// when nothing stands in the way.

// Before a save, on the file as it is on disk (`stream` not yet changed). M4A: TagLib rewrites
// every chunk offset table ("stco", "co64") and track fragment header ("tfhd") when the tags change
// size, trusting their entry counts; a count larger than its table makes it overwrite the atoms
// that follow with zeros.
QString taglib_save_hazard(SaveStream& stream, AudioFormat format);
