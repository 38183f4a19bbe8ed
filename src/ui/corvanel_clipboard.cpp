#include "ui/corvanel.h"

// Column copy and paste come with their own work; the context menus already reach them here.

void Corvanel::_on_header_context_menu(const QPoint&) {}
void Corvanel::_on_table_context_menu(const QPoint&) {}
void Corvanel::_show_copy_from_menu(QLineEdit*, const QString&, const QPoint&) {}
