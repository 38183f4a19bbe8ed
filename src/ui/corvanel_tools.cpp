#include "ui/corvanel.h"

// The batch tools and the strip commands come with their own work; the menus already
// reach them here.

void Corvanel::open_find_replace() {}
void Corvanel::open_case_convert() {}
void Corvanel::open_rename_dialog() {}
void Corvanel::open_generate_tags_dialog() {}
void Corvanel::open_auto_numbering_dialog() {}
void Corvanel::strip_tags() {}
void Corvanel::strip_riff_info() {}
