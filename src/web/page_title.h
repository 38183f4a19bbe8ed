#pragma once

#include <QString>

// Reading artist, album and year out of the short texts of a shop page.
namespace web {

// Deletes " | Site Name" (any of | ｜ - – —) and everything after it, when nothing after it
// breaks the line.
QString drop_site_name(const QString& title, const QString& site_name);

// Deletes from the leftmost separator after which the line names a shop ("Shop", "Store",
// "Online Shop", "powered by"), case-insensitive.
QString drop_shop_suffix(const QString& title);

// "Artist「Album」", "Artist『Album』", "Artist [Album]": true and both parts, trimmed.
bool split_bracketed(const QString& text, QString* artist, QString* album);

// The artist part of a site name: cut before "Official", "オフィシャル", "公式", "Shop", "Store",
// "Online Shop" or "powered by ...", case-insensitive.
QString artist_from_site_name(const QString& site_name);

// The year of the first "2019年3月1日" date, else of the first "2019/03/01" (or "-", ".");
// empty when there is neither.
QString year_of_first_date(const QString& text);

} // namespace web
