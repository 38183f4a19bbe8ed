/*
 * Builds the result for an ordinary page from its metadata and its track list. Metadata comes
 * first because only that step can fail, and *result is written last, so a failure leaves it
 * untouched.
 */
#include "web/page_parser.h"

#include "web/wikipedia_parser.h"

namespace web {

bool _parse_content(const QString& text, const QString& source, ParseResult* result,
                    QString* error) {
    QString local_error;
    PageMetadata metadata;
    if (!_extract_metadata(source, text, &metadata, error ? error : &local_error))
        return false;
    ParsedTracks tracks = _extract_tracks(text, source);
    // Pages that print their list twice (a summary and the details, say) give each track twice.
    const int half = tracks.size() / 2;
    // Numbers and titles must both repeat: entries 1 2 3 1 2 3 shrink to 1 2 3.
    if (tracks.size() >= 6 && tracks.size() % 2 == 0 &&
        std::equal(tracks.begin(), tracks.begin() + half, tracks.begin() + half))
        tracks.resize(half);
    const auto names = _split_artist_name(metadata.artist);
    ParseResult r;
    r.albumartist = names.first;
    r.artist = names.second;
    r.album = metadata.album;
    r.date = metadata.date;
    r.composer = names.second;
    r.tracks = tracks;
    *result = r;
    return true;
}

} // namespace web
