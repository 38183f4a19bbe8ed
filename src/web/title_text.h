#pragma once

#include <QString>

// Title clean-up shared by the track-list readers.
namespace web {

// Removes an enclosing 「...」 or 『...』 pair (either opening with either closing) from a
// one-line title.
QString strip_japanese_brackets(const QString& title);

// A track-list table's decoded title cell: trimmed, Japanese brackets removed, an enclosing pair of
// double quotes removed (a parenthesised note after the closing quote stays), further double quotes
// at both ends removed, trimmed.
QString clean_track_title(const QString& cell);

// The title of an item of an ordered track list, from the item's raw content. False when
// the item gives no track (empty, only digits, or a title before a duration that is empty).
bool list_item_title(const QString& item_html, QString* title);

} // namespace web
