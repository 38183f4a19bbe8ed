#pragma once

// The FLAC metadata blocks as the bytes lay them out: "fLaC" (after an ID3v2 tag, when one
// stands first), then blocks of a 4-byte header (last-block flag, type, 24-bit length) and a
// body. TagLib reads past a chain whose lengths do not add up; these walk it as the
// reference decoder does.

#include <QByteArray>
#include <QString>

#include <vector>

namespace TagLib {
class IOStream;
}

struct FlacBlock {
    qint64 header = 0; // offset of the 4-byte header
    int type = 0;
    qint64 length = 0; // of the body
    qint64 body() const { return header + 4; }
};

struct FlacChain {
    std::vector<FlacBlock> blocks; // those read, up to the first one that breaks a rule
    qint64 audio_start = -1;       // just after the block flagged last; -1: none was
    QString problem;               // the first rule broken; "" when every rule holds
};

constexpr int FLAC_STREAMINFO = 0;
constexpr int FLAC_PADDING = 1;
constexpr int FLAC_VORBIS_COMMENT = 4;
constexpr int FLAC_PICTURE = 6;

// Every block lies inside the content, STREAMINFO comes first, exactly one block carries the
// last-block flag, and the audio frames (a frame sync) begin right after it, unless the
// stream has no audio frames at all (nothing, or only an ID3v1 tag, follows).
FlacChain walk_flac_chain(TagLib::IOStream& s);

// The 24-bit big-endian length of a block header.
QByteArray flac_length_bytes(qint64 length);
