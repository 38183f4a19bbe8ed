#pragma once

#include "web/parse_result.h"

#include <QString>

namespace web {

// Which parser a downloaded page goes to: the Wikipedia parser when the address contains
// `domain` (the name shared by all Wikipedia editions) or the source contains the exact text
// class="tracklist"; the page-text parser otherwise.
ParserKind choose_parser(const QString& address, const QString& source,
                         const QString& domain = QStringLiteral("wikipedia.org"));

// Runs the chosen parser on a downloaded page, reducing other pages to plain text first.
// Returns false and sets *error when the parser fails.
bool parse_downloaded_page(const QString& address, const QString& source, ParserKind* kind,
                           ParseResult* result, QString* error,
                           const QString& domain = QStringLiteral("wikipedia.org"));

} // namespace web
