#pragma once

#include "model/audio_file.h"

#include <QString>

#include <exception>

class Corvanel;

// Reads the file again, dropping what the object holds in memory: after a failed write, so
// neither its table row nor a later save passes the change off as written, and when edits are
// thrown away. When the file cannot be read either (it is gone), the object stays as it is
// and a line on standard error says so.
void reread_from_disk(AudioFile& file);

// The same for the file in the tag editor after a write of it failed, keeping what the user
// typed and has not saved: the fields still show it and a later save still writes it.
void reread_current_file(Corvanel& window);
