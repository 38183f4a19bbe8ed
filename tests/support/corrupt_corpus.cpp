/*
 * Walks an audio file's own structure and turns what it finds into damaged copies. layout_of picks
 * one walk by extension, and the walk records length fields, element edges and header regions in a
 * shared Layout. damaged_copies then draws on each list in turn: edges for cuts, regions for
 * flipped bytes, length fields for false sizes. The random choices for one file come from one
 * generator, so the order of the draws is part of the result: an added or moved draw changes the
 * later copies.
 */
#include "corrupt_corpus.h"

#include "byte_fields.h"

#include <algorithm>
#include <random>
#include <set>

namespace corrupt {

namespace {

using byte_fields::be;
using byte_fields::le32;

// Seven bits per byte, high byte first: 00 00 02 01 gives 2 * 128 + 1 = 257. The caller checks
// that four bytes are there.
quint32 synchsafe(const QByteArray& b, qint64 at) {
    quint32 v = 0;
    for (int i = 0; i < 4; ++i)
        v = (v << 7) | (quint8(b[int(at) + i]) & 0x7f);
    return v;
}

struct Walker {
    const QByteArray& b;
    Layout out;
    qint64 size() const { return b.size(); }
    void element(qint64 begin, qint64 end) {
        out.boundaries.push_back(begin);
        out.boundaries.push_back(std::min(end, size()));
    }
    // Empty ranges are dropped, which lets damaged_copies take a remainder by a region's length.
    void region(qint64 begin, qint64 end) {
        begin = std::max<qint64>(0, begin);
        end = std::min(end, size());
        if (begin < end)
            out.header_regions.emplace_back(begin, end);
    }

    // ID3v2 tag at `at`; returns where the tag ends (or `at` when there is none).
    qint64 id3v2(qint64 at) {
        if (at + 10 > size() || b.mid(int(at), 3) != "ID3")
            return at;
        const int version = quint8(b[int(at) + 3]);
        const qint64 end = std::min(at + 10 + qint64(synchsafe(b, at + 6)), size());
        out.sizes.push_back({at + 6, 4, true, true, at, 10});
        element(at, end);
        region(at, end);
        for (qint64 pos = at + 10; pos + 10 <= end;) {
            const char first = b[int(pos)];
            if (!((first >= 'A' && first <= 'Z') || (first >= '0' && first <= '9')))
                break;
            // Version 4 stores frame lengths synchsafe, version 3 as plain big-endian: 00 00 01 00
            // is 128 in one and 256 in the other.
            const bool safe = version >= 4;
            const quint32 len = safe ? synchsafe(b, pos + 4) : be(b, pos + 4, 4);
            out.sizes.push_back({pos + 4, 4, true, safe, pos, 10});
            element(pos, pos + 10 + len);
            pos += 10 + qint64(len);
        }
        return end;
    }

    void mp3() {
        const qint64 audio = id3v2(0);
        region(audio, audio + 4); // the first frame header
        element(audio, size());
        if (size() >= 128 && b.mid(int(size()) - 128, 3) == "TAG") {
            element(size() - 128, size());
            region(size() - 128, size());
        }
    }

    void riff() {
        if (size() < 12)
            return;
        out.sizes.push_back({4, 4, false, false, 0, 8});
        region(0, 12);
        for (qint64 pos = 12; pos + 8 <= size();) {
            const quint32 len = le32(b, pos + 4);
            // Chunks are padded to an even length: a chunk at 12 with length 5 ends at 12 + 8 + 5
            // + 1 = 26.
            const qint64 end = pos + 8 + qint64(len) + (len & 1);
            if (b.mid(int(pos), 4) == QByteArray(4, '\0')) { // zeros after the chunks: one region
                region(pos, size());
                break;
            }
            out.sizes.push_back({pos + 4, 4, false, false, pos, 8});
            element(pos, end);
            const QByteArray id = b.mid(int(pos), 4);
            // Tags and lists are regions as a whole; the audio only by its header.
            region(pos, id == "data" ? pos + 8 : end);
            pos = end;
        }
    }

    void flac() {
        qint64 pos = id3v2(0);
        if (pos + 4 > size() || b.mid(int(pos), 4) != "fLaC")
            return;
        region(pos, pos + 4);
        pos += 4;
        while (pos + 4 <= size()) {
            const bool last = quint8(b[int(pos)]) & 0x80;
            const qint64 end = pos + 4 + qint64(be(b, pos + 1, 3));
            out.sizes.push_back({pos + 1, 3, true, false, pos, 4});
            element(pos, end);
            region(pos, end);
            pos = end;
            if (last)
                break;
        }
        region(pos, pos + 16); // the first frame header
    }

    void mp4(qint64 begin, qint64 end, int depth) {
        static const std::set<QByteArray> containers = {"moov", "trak", "mdia", "minf", "stbl",
                                                        "udta", "edts", "dinf", "ilst"};
        for (qint64 pos = begin; pos + 8 <= end && depth < 12;) {
            const quint32 len = be(b, pos, 4);
            // Lengths 0 and 1 are MP4's special forms (up to the end of the file, 64-bit length
            // follows); these and other values below a header's 8 bytes stop the walk at this
            // level, so pos always moves forward.
            if (len < 8)
                break;
            const qint64 box_end = pos + qint64(len);
            const QByteArray type = b.mid(int(pos) + 4, 4);
            out.sizes.push_back({pos, 4, true, false, pos, 8});
            element(pos, box_end);
            region(pos, pos + 8);
            // Children stay inside their parent, whatever length the box claims.
            const qint64 inner_end = std::min(box_end, end);
            if (type == "ilst" || type == "stbl" || type == "ftyp" || type == "hdlr")
                region(pos, inner_end);
            qint64 children = -1;
            // begin - 4 is where the parent's type stands when its children start right after its
            // 8-byte header, so the items in ilst are opened whatever their names; the depth check
            // keeps the read from starting before the file.
            if (containers.count(type) || (depth > 0 && b.mid(int(begin) - 4, 4) == "ilst"))
                children = pos + 8;
            else if (type == "meta")
                children = pos + 12;
            else if (type == "stsd")
                children = pos + 16;
            else if (type == "mp4a" || type == "alac")
                children = pos + 36;
            if (children >= 0)
                mp4(children, inner_end, depth + 1);
            pos = box_end;
        }
    }
};

// FNV-1a over the UTF-8 bytes: a fixed hash, as the seed has to come out the same on every
// machine.
quint32 fnv(const QString& s) {
    quint32 h = 2166136261u;
    for (const char c : s.toUtf8()) {
        h ^= quint8(c);
        h *= 16777619u;
    }
    return h;
}

// The value is cut down to the largest the field can hold, so all ones becomes 7F 7F 7F 7F when
// synchsafe and FF FF FF at width 3. The width must stay below 8, or the shift for max is
// undefined.
void put_size(QByteArray& b, const SizeField& f, quint64 value) {
    if (f.synchsafe) {
        value = std::min<quint64>(value, 0x0FFFFFFF);
        for (int i = 3; i >= 0; --i) {
            b[int(f.at) + i] = char(value & 0x7f);
            value >>= 7;
        }
        return;
    }
    const quint64 max = (quint64(1) << (8 * f.width)) - 1;
    value = std::min(value, max);
    for (int i = 0; i < f.width; ++i) {
        const int shift = 8 * (f.big_endian ? f.width - 1 - i : i);
        b[int(f.at) + i] = char((value >> shift) & 0xff);
    }
}

} // namespace

Layout layout_of(const QByteArray& bytes, const QString& extension) {
    Walker w{bytes, {}};
    const QString ext = extension.toLower();
    if (ext == ".mp3")
        w.mp3();
    else if (ext == ".wav")
        w.riff();
    else if (ext == ".flac")
        w.flac();
    else if (ext == ".m4a")
        w.mp4(0, bytes.size(), 0);
    // unique removes only equal neighbours, so the sort comes first.
    std::sort(w.out.boundaries.begin(), w.out.boundaries.end());
    w.out.boundaries.erase(std::unique(w.out.boundaries.begin(), w.out.boundaries.end()),
                           w.out.boundaries.end());
    if (w.out.header_regions.empty() && !bytes.isEmpty())
        w.region(0, std::min<qint64>(bytes.size(), 64));
    return w.out;
}

std::vector<Sample> damaged_copies(const QString& stem, const QString& extension,
                                   const QByteArray& bytes, quint32 seed, int random_cuts,
                                   int flips) {
    std::vector<Sample> out;
    const qint64 n = bytes.size();
    if (n == 0)
        return out;
    // The engine's output is fixed by the standard; the distributions are not, so none is used.
    std::mt19937 rng(seed ^ fnv(stem + extension));
    // limit must be above 0: the callers below check n > 1 or rely on regions being non-empty.
    const auto below = [&rng](qint64 limit) { return qint64(rng() % quint64(limit)); };
    const auto add = [&](const QString& kind, int index, const QByteArray& data) {
        out.push_back({QString("%1.%2.%3%4").arg(stem, kind).arg(index).arg(extension), data});
    };
    const Layout layout = layout_of(bytes, extension);

    add("empty", 0, QByteArray());

    // The set drops repeated positions and orders the copies by length, so there may be fewer
    // random cuts than asked for.
    std::set<qint64> cuts;
    for (const qint64 at : layout.boundaries)
        for (const qint64 c : {at - 1, at, at + 1})
            if (c > 0 && c < n)
                cuts.insert(c);
    for (int i = 0; i < random_cuts && n > 1; ++i)
        cuts.insert(1 + below(n - 1));
    int index = 0;
    for (const qint64 c : cuts)
        add("cut", index++, bytes.left(int(c)));

    for (int i = 0; i < flips && !layout.header_regions.empty(); ++i) {
        QByteArray copy = bytes;
        const auto& [begin, end] =
            layout.header_regions[size_t(below(qint64(layout.header_regions.size())))];
        const qint64 centre = begin + below(end - begin);
        const int count = 1 + int(below(4));
        for (int k = 0; k < count; ++k) {
            // Up to 8 bytes either side of the centre: 100 gives 92 to 108, held inside the file.
            const qint64 at = std::clamp<qint64>(centre - 8 + below(17), 0, n - 1);
            copy[int(at)] = char(quint8(copy[int(at)]) ^ quint8(1 + below(255)));
        }
        // One flip always changes its byte, but two on the same byte can cancel out; a copy left
        // unchanged is skipped and its number stays unused.
        if (copy != bytes)
            add("flip", i, copy);
    }

    index = 0;
    for (const SizeField& f : layout.sizes) {
        if (f.at + f.width > n)
            continue;
        // The field counts the header for MP4 boxes only.
        const bool counts_header = extension.toLower() == ".m4a";
        // The smallest length that ends one byte past the file. With n = 1000 and an element at
        // 100, an MP4 box gets 901; a WAV chunk, whose length leaves out its 8-byte header, gets
        // 893.
        const quint64 past_end =
            quint64(n - f.element + 1) - (counts_header ? 0 : quint64(f.header));
        std::set<quint64> values = {
            0, counts_header ? quint64(f.header) : 0, 1, past_end, past_end * 4, ~quint64(0)};
        for (const quint64 v : values) {
            QByteArray copy = bytes;
            put_size(copy, f, v);
            if (copy != bytes)
                add("size", index++, copy);
        }
    }
    return out;
}

} // namespace corrupt
