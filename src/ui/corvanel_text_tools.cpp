#include "ui/corvanel.h"

// The tools that rewrite tag text: find and replace, case conversion.

void Corvanel::open_find_replace() {}
void Corvanel::open_case_convert() {}
