#pragma once

#include <QObject>
#include <QString>

class QHeaderView;

// The full text of a header section that is too narrow to show it, for its tooltip; empty
// when the section shows its whole text (or there is no such section).
QString cut_header_text(const QHeaderView* header, int logical);

// Shows cut_header_text as the tooltip of the section under the pointer of `header`.
void show_cut_headers_in_tooltips(QHeaderView* header);
