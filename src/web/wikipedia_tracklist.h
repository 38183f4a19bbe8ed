#pragma once

#include "web/parse_result.h"

#include <QString>

namespace web {

struct WikipediaTrackList {
    ParsedTracks tracks;
    ComposerTally composers;
};

// The track list of a Wikipedia album article: its "tracklist" tables (sides and discs
// continue the numbering; bonus, deluxe and reissue tables and a second edition are left
// out), or, when no table yields a track, the ordered lists after a track-list heading.
WikipediaTrackList extract_wikipedia_tracklist(const QString& source);

} // namespace web
