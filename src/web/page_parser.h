#pragma once

#include "web/parse_result.h"

#include <QString>

namespace web {

struct PageMetadata {
    QString artist;
    QString album;
    QString date;
};

// Parses a page that is not a Wikipedia article. `text` is the page reduced to plain text
// (reduce_page_to_text), `source` the page source. Returns false and sets *error when the
// page's JSON-LD data holds a value of the wrong kind where text is required (an "@type" or a
// "name" that is not text); otherwise true, with `genre` left unset.
bool _parse_content(const QString& text, const QString& source, ParseResult* result,
                    QString* error);

// Artist, album and release year from OpenGraph tags, JSON-LD blocks and the text's dates.
// Same failure rule as _parse_content.
bool _extract_metadata(const QString& source, const QString& text, PageMetadata* metadata,
                       QString* error);

// Numbered lines of the text or ordered lists of the source, whichever gives more tracks.
ParsedTracks _extract_tracks(const QString& text, const QString& source);

// Keeps only the longest run of consecutive numbers when it has at least three entries and
// starts at 3 or below; otherwise the entries come back unchanged.
ParsedTracks _validate_track_sequence(const ParsedTracks& entries);

} // namespace web
