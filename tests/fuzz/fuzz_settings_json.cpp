/*
 * Silences the model's diagnostics, then fuzzes the settings JSON check.
 */
#include "fuzz_checks.h"
#include "fuzz_main.h"
#include "model/diagnostics.h"

CORVANEL_FUZZ_QUIET_MODEL()
CORVANEL_FUZZ_TARGET(fuzz_checks::settings_json(input))
