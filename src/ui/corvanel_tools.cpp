#include "ui/corvanel.h"

// The tools that work from file names: rename from tags, tags from names, numbering.

void Corvanel::open_rename_dialog() {}
void Corvanel::open_generate_tags_dialog() {}
void Corvanel::open_auto_numbering_dialog() {}
