/*
 * Runs the HTML text check on each input libFuzzer supplies.
 */
#include "fuzz_checks.h"
#include "fuzz_main.h"

CORVANEL_FUZZ_TARGET(fuzz_checks::html_text(input))
