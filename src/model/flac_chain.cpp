/*
 * Walks the metadata blocks of a FLAC stream by their headers alone, without reading the bodies.
 * The walk starts at the marker, which an ID3v2 tag may push back, and stops at the first broken
 * rule or at the block flagged last. Only then are the bytes that follow checked for an audio
 * frame.
 */
#include "model/flac_chain.h"

#include <taglib/tbytevector.h>
#include <taglib/tiostream.h>

namespace {

constexpr int INVALID_TYPE = 127;
constexpr qint64 STREAMINFO_LENGTH = 34;
constexpr qint64 ID3V1_SIZE = 128;

TagLib::ByteVector read_at(TagLib::IOStream& s, qint64 at, qint64 length) {
    s.seek(long(at));
    return s.readBlock((unsigned long)length);
}

// Where "fLaC" stands: after an ID3v2 tag at the start, if there is one.
qint64 marker_offset(TagLib::IOStream& s) {
    const TagLib::ByteVector h = read_at(s, 0, 10);
    if (h.size() < 10 || !h.startsWith("ID3"))
        return 0;
    // Each size byte carries 7 bits: 00 00 02 01 gives 2 * 128 + 1 = 257, so the marker is
    // expected at 267, or at 277 when the footer flag adds 10 more bytes.
    qint64 size = 0;
    for (int i = 6; i < 10; ++i)
        size = (size << 7) | (quint8(h[i]) & 0x7F);
    const bool footer = quint8(h[5]) & 0x10;
    return 10 + size + (footer ? 10 : 0);
}

QString check_audio_start(TagLib::IOStream& s, qint64 at, qint64 size) {
    if (at == size)
        return QString();
    const TagLib::ByteVector next = read_at(s, at, 3);
    if (size - at == ID3V1_SIZE && next == TagLib::ByteVector("TAG"))
        return QString();
    // The mask ignores the lowest bit, so both FF F8 and FF F9 pass as a frame start.
    if (next.size() >= 2 && quint8(next[0]) == 0xFF && (quint8(next[1]) & 0xFE) == 0xF8)
        return QString();
    return QStringLiteral("no audio frame starts where the metadata ends (offset %1)").arg(at);
}

} // namespace

FlacChain walk_flac_chain(TagLib::IOStream& s) {
    FlacChain chain;
    const qint64 size = s.length();
    const qint64 marker = marker_offset(s);
    if (read_at(s, marker, 4) != TagLib::ByteVector("fLaC")) {
        chain.problem = QStringLiteral("no FLAC stream marker");
        return chain;
    }
    // Each round moves at least the 4 header bytes forward, so even empty blocks cannot keep the
    // loop going for ever.
    for (qint64 at = marker + 4;;) {
        const TagLib::ByteVector h = read_at(s, at, 4);
        if (h.size() < 4) {
            chain.problem = QStringLiteral("the metadata ends without a last block");
            return chain;
        }
        FlacBlock block;
        block.header = at;
        block.type = quint8(h[0]) & 0x7F;
        block.length = qint64(quint8(h[1])) << 16 | qint64(quint8(h[2])) << 8 | quint8(h[3]);
        // A body ending exactly at the end of the file is still allowed.
        if (block.body() + block.length > size) {
            chain.problem = QStringLiteral("a metadata block at offset %1 runs past the end of "
                                           "the file")
                                .arg(at);
            return chain;
        }
        // The two sides differ when the first block is not STREAMINFO or when a later one is, so
        // this one comparison demands it first and forbids a second.
        if (block.type == INVALID_TYPE ||
            (chain.blocks.empty()) != (block.type == FLAC_STREAMINFO) ||
            (block.type == FLAC_STREAMINFO && block.length != STREAMINFO_LENGTH)) {
            chain.problem = QStringLiteral("a metadata block at offset %1 is not valid").arg(at);
            return chain;
        }
        chain.blocks.push_back(block);
        at = block.body() + block.length;
        if (quint8(h[0]) & 0x80) {
            // Set before the check, so audio_start is known even when problem reports that no
            // frame begins there.
            chain.audio_start = at;
            chain.problem = check_audio_start(s, at, size);
            return chain;
        }
    }
}

// 4096 becomes 00 10 00; bits above the 24th are dropped, so the caller must keep the length below
// 2^24.
QByteArray flac_length_bytes(qint64 length) {
    QByteArray b(3, '\0');
    b[0] = char(length >> 16);
    b[1] = char(length >> 8);
    b[2] = char(length);
    return b;
}
