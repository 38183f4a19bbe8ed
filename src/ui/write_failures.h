#pragma once

#include "edit/apply_loop.h"
#include "model/audio_file.h"

#include <QString>

#include <exception>

class Corvanel;

// The same for the file in the tag editor after a write of it failed, keeping what the user
// typed and has not saved: the fields still show it and a later save still writes it.
void reread_current_file(Corvanel& window);
