#include "ui/corvanel.h"

// CSV export and import come with their own work; the File menu already reaches them here.

void Corvanel::export_tags_to_csv() {}
void Corvanel::import_tags_from_csv() {}
