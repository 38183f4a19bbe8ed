#pragma once

#include "edit/apply_loop.h"
#include "model/audio_file.h"

#include <QString>

#include <exception>
#include <vector>

class Corvanel;

// The same for the file in the tag editor after a write of it failed, keeping what the user
// typed and has not saved: the fields still show it and a later save still writes it.
void reread_current_file(Corvanel& window);

// The second half of that, for a file the apply loop has already read back from disk.
void keep_current_typing(Corvanel& window);

// Whether the file in the editor is among `files`.
bool holds_current_file(const Corvanel& window, const std::vector<AudioFile*>& files);
