#include "ui/corvanel.h"

// The strip commands: all tags, or the RIFF INFO chunks of WAV files.

void Corvanel::strip_tags() {}
void Corvanel::strip_riff_info() {}
