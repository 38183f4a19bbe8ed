#pragma once

#include <QString>
#include <QStringList>

// Texts as the file table shows and searches them.

// A comment longer than 30 characters is cut to its first 27 and "...", so one long comment
// cannot widen its column past everything else. Other values are shown whole.
QString shown_tag_value(const QString& key, const QString& value);

// `lowered_filter` is the filter text already lower-cased; empty matches every row.
// Plain substring search in each shown cell, lower-cased by full Unicode rules.
bool cells_match_filter(const QStringList& cells, const QString& lowered_filter);
