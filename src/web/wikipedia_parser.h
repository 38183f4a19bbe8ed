#pragma once

#include "web/parse_result.h"

#include <QString>

#include <utility>

namespace web {

// Reads a Wikipedia album article (English or Japanese edition) from its raw page source:
// album from the page title, artist from the infobox header or the lead paragraphs, year and
// genres from the infobox, tracks and the most credited writer from the track-list tables.
// Never fails; whatever the page lacks stays empty. `genre` is always set.
ParseResult _parse_wikipedia(const QString& source);

// Splits a name written in both Japanese and Latin script ("漢字 Kanji Name") into
// (album artist = Latin part, local artist = Japanese part). A name in one script only, or
// one without white space between the scripts, comes back as (name, name); "" as ("", "").
std::pair<QString, QString> _split_artist_name(const QString& name);

} // namespace web
