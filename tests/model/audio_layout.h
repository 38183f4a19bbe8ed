#pragma once

// Where the audio and the tags of a file lie, read from the bytes: what a tag save must never
// change (the audio payload) and where it may write when it works in place.

#include "file_probe.h"

#include <QByteArray>
#include <QString>

#include <vector>

namespace layout {

struct Range {
    int from = 0;
    int to = 0;
};

// The ID3v2 tag at the start, footer included; 0 when there is none.
inline int id3_size(const QByteArray& f) {
    if (f.size() < 10 || !f.startsWith("ID3"))
        return 0;
    return 10 + probe::synchsafe(f, 6) + ((quint8(f[5]) & 0x10) ? 10 : 0);
}

// FLAC: where the metadata blocks start (after "fLaC") and the audio frames begin.
inline Range flac_blocks(const QByteArray& f) {
    int at = id3_size(f);
    if (f.mid(at, 4) != "fLaC")
        return {-1, -1};
    const int first = at + 4;
    for (at = first; at + 4 <= f.size();) {
        const quint8 h = quint8(f[at]);
        at += 4 + (quint8(f[at + 1]) << 16 | quint8(f[at + 2]) << 8 | quint8(f[at + 3]));
        if (h & 0x80)
            return {first, at};
    }
    return {-1, -1};
}

// The FLAC block of type `type` (its data), or an empty array.
inline QByteArray flac_block(const QByteArray& f, int type) {
    for (int at = flac_blocks(f).from; at >= 0 && at + 4 <= f.size();) {
        const quint8 h = quint8(f[at]);
        const int length = quint8(f[at + 1]) << 16 | quint8(f[at + 2]) << 8 | quint8(f[at + 3]);
        if ((h & 0x7F) == type)
            return f.mid(at + 4, length);
        at += 4 + length;
        if (h & 0x80)
            break;
    }
    return QByteArray();
}

// A top-level MP4 atom, header included; {-1, -1} when absent.
inline Range mp4_atom(const QByteArray& f, const QByteArray& name) {
    for (int at = 0; at + 8 <= f.size();) {
        const int size = probe::big_endian32(f, at);
        if (size < 8)
            break;
        if (f.mid(at + 4, 4) == name)
            return {at, at + size};
        at += size;
    }
    return {-1, -1};
}

inline bool mp4_moov_first(const QByteArray& f) {
    return mp4_atom(f, "moov").from < mp4_atom(f, "mdat").from;
}

// The bytes a tag save must leave alone, wherever they end up.
inline QByteArray audio(const QByteArray& f, const QString& extension) {
    if (extension == "mp3")
        return f.mid(id3_size(f));
    if (extension == "flac")
        return f.mid(flac_blocks(f).to);
    if (extension == "m4a") {
        const Range mdat = mp4_atom(f, "mdat");
        return f.mid(mdat.from + 8, mdat.to - mdat.from - 8);
    }
    return probe::chunk_data(f, "data");
}

// Where a tag save working in place may write.
inline std::vector<Range> tag_regions(const QByteArray& f, const QString& extension) {
    if (extension == "mp3")
        return {{0, id3_size(f)}};
    if (extension == "flac")
        return {{0, flac_blocks(f).to}};
    if (extension == "m4a")
        return {mp4_atom(f, "moov")};
    std::vector<Range> out{{4, 8}};
    for (const auto& c : probe::chunks(f))
        if (c.id == "id3 " || c.id == "ID3 ")
            out.push_back({c.offset, c.offset + 8 + int(c.size) + int(c.size % 2)});
    return out;
}

// The offsets at which two contents differ (the longer one's extra bytes count too) that
// lie outside every range given.
inline std::vector<int> changes_outside(const QByteArray& a, const QByteArray& b,
                                        const std::vector<Range>& allowed) {
    std::vector<int> out;
    const int n = std::max(a.size(), b.size());
    for (int i = 0; i < n; ++i) {
        if (i < a.size() && i < b.size() && a[i] == b[i])
            continue;
        bool inside = false;
        for (const Range& r : allowed)
            inside = inside || (i >= r.from && i < r.to);
        if (!inside)
            out.push_back(i);
    }
    return out;
}

} // namespace layout
