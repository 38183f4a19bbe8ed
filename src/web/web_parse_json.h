#pragma once

#include <QJsonObject>
#include <QString>

// What the web import would read from a saved page, as one JSON object: "parser"
// ("wikipedia" or "page"), "albumartist", "artist", "album", "date", "genre" (null when the
// parser gives none), "composer" and "tracks" (a list of [number text, title]). The parser is
// chosen as the page download does, from `address` (may be empty) and the source. On a parse
// failure returns an empty object and sets *error.
QJsonObject web_parse_to_json(const QString& source, const QString& address, QString* error);
