#pragma once

#include "web/parse_result.h"

// A parse result's track list of `count` songs: "01" "Song 1", "02" "Song 2", ...
inline web::ParsedTracks tracks(int count) {
    web::ParsedTracks list;
    for (int i = 1; i <= count; ++i)
        list.append({QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0')),
                     QStringLiteral("Song %1").arg(i)});
    return list;
}
