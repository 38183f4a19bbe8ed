#pragma once

#include "model/audio_file.h"

#include <QString>

#include <exception>

// The reason a read or write failed, as the user is shown it.
QString failure_text(const std::exception& e);

// After a write failed, the object still holds the change that never reached the disk; read the
// file again so neither its table row nor a later save passes that change off as written. When
// the file cannot be read either (it is gone), the object stays as it is.
void reread_after_failure(AudioFile& file);
