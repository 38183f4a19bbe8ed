#include "fuzz_checks.h"
#include "fuzz_main.h"
#include "model/diagnostics.h"

// Built once per format; FUZZ_EXTENSION names the file the input is written to.
CORVANEL_FUZZ_QUIET_MODEL()
CORVANEL_FUZZ_TARGET(fuzz_checks::audio_file(input, QStringLiteral(FUZZ_EXTENSION)))
