#pragma once

#include <QString>
#include <QStringList>

// Texts as the file table shows, searches and orders them.

// Full Unicode lower-casing. Qt's toLower maps each character on its own; this adds the one
// context rule of the Unicode full mapping, Final_Sigma: a capital sigma at the end of a word
// (after a cased letter and not before one) becomes the final form U+03C2, not U+03C3.
QString full_lower(const QString& text);

// A comment longer than 30 characters is cut to its first 27 and "...", so one long comment
// cannot widen its column past everything else. Other values are shown whole.
QString shown_tag_value(const QString& key, const QString& value);

// `lowered_filter` is the filter text already lower-cased (full_lower); empty matches every row.
// Plain substring search in each shown cell, lower-cased by full Unicode rules.
bool cells_match_filter(const QStringList& cells, const QString& lowered_filter);
