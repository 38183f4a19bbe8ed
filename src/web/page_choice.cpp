/*
 * Routes a downloaded page to one of two parsers and passes on what it produced. The choice is
 * stored in *kind before parsing starts, so the caller has it even when the page parser fails.
 */
#include "web/page_choice.h"

#include "web/html_text.h"
#include "web/page_parser.h"
#include "web/wikipedia_parser.h"

namespace web {

ParserKind choose_parser(const QString& address, const QString& source, const QString& domain) {
    // Every address contains the empty string, so without the isEmpty test an empty domain would
    // send all pages to the Wikipedia parser.
    if ((!domain.isEmpty() && address.contains(domain)) ||
        source.contains(QLatin1String("class=\"tracklist\"")))
        return ParserKind::Wikipedia;
    return ParserKind::Page;
}

bool parse_downloaded_page(const QString& address, const QString& source, ParserKind* kind,
                           ParseResult* result, QString* error, const QString& domain) {
    *kind = choose_parser(address, source, domain);
    if (*kind == ParserKind::Wikipedia) {
        *result = _parse_wikipedia(source);
        return true;
    }
    return _parse_content(reduce_page_to_text(source), source, result, error);
}

} // namespace web
