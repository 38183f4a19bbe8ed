#include "ui/corvanel.h"

// The web import dialog and the writing of its data come with the web import work.

void Corvanel::open_web_scrape_dialog() {}

void Corvanel::_apply_web_data(const WebApplyData&) {}
