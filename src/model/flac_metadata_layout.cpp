#include "model/flac_metadata_layout.h"

#include "model/flac_chain.h"
#include "model/format_limits.h"
#include "model/save_stream.h"

#include <taglib/flacpicture.h>

#include <vector>

namespace {

constexpr qint64 ID3V1_SIZE = 128;

QByteArray block_header(int type, qint64 length, bool last) {
    return QByteArray(1, char(type | (last ? 0x80 : 0))) + flac_length_bytes(length);
}

// TagLib drops a picture block it cannot parse and renders the others anew: one whose text
// is not valid UTF-8, or that holds more than its picture, comes out changed.
bool renders_as_it_stands(const QByteArray& body) {
    const TagLib::ByteVector bytes(body.constData(), unsigned(body.size()));
    TagLib::FLAC::Picture picture;
    return picture.parse(bytes) && picture.render() == bytes;
}

} // namespace

bool lay_out_flac_comment(SaveStream& s, const QByteArray& comment_body) {
    // TagLib renders an ID3v2 tag before the marker, and an ID3v1 tag at the end, anew.
    if (s.read_at(0, 3) == "ID3")
        return false;
    if (s.size() >= ID3V1_SIZE && s.read_at(s.size() - ID3V1_SIZE, 3) == "TAG")
        return false;
    const FlacChain chain = walk_flac_chain(s);
    if (!chain.problem.isEmpty() || chain.audio_start < 0 || chain.blocks.empty() ||
        comment_body.size() > FLAC_BLOCK_MAX)
        return false;
    int comments = 0;
    qint64 kept = 0;
    for (const FlacBlock& b : chain.blocks) {
        if (b.type == FLAC_VORBIS_COMMENT)
            ++comments;
        else if (b.type != FLAC_PADDING)
            kept += 4 + b.length;
    }
    const qint64 first = chain.blocks.front().header;
    const qint64 room = chain.audio_start - first;
    const qint64 padding = room - kept - (4 + comment_body.size()) - 4;
    if (comments != 1 || padding < 0 || padding > FLAC_BLOCK_MAX)
        return false;
    // The pictures' bytes, read once: for the check, and again when a picture moves.
    std::vector<QByteArray> pictures(chain.blocks.size());
    for (size_t i = 0; i < chain.blocks.size(); ++i) {
        const FlacBlock& b = chain.blocks[i];
        if (b.type != FLAC_PICTURE)
            continue;
        pictures[i] = s.read_original(b.body(), b.length);
        if (!renders_as_it_stands(pictures[i]))
            return false;
    }

    std::vector<SaveStream::Piece> pieces;
    qint64 at = 0;
    const auto bytes = [&](const QByteArray& b) {
        pieces.push_back(SaveStream::Piece{-1, b.size(), b});
        at += b.size();
    };
    // A block that lands elsewhere is copied, as TagLib's save would render it: the new
    // content then still only overwrites the old, and can be written in place.
    const auto original = [&](qint64 from, qint64 length, const QByteArray& known = {}) {
        if (length <= 0)
            return;
        if (from != at)
            return bytes(known.size() == length ? known : s.read_original(from, length));
        pieces.push_back(SaveStream::Piece{from, length, {}});
        at += length;
    };
    original(0, first);
    const FlacBlock& info = chain.blocks.front(); // STREAMINFO: the chain's rules
    bytes(block_header(info.type, info.length, false));
    original(info.body(), info.length);
    // TagLib puts the comment before the first picture, or after every other block.
    bool comment_placed = false;
    const auto place_comment = [&] {
        bytes(block_header(FLAC_VORBIS_COMMENT, comment_body.size(), false) + comment_body);
        comment_placed = true;
    };
    for (size_t i = 1; i < chain.blocks.size(); ++i) {
        const FlacBlock& b = chain.blocks[i];
        if (b.type == FLAC_VORBIS_COMMENT || b.type == FLAC_PADDING)
            continue;
        if (b.type == FLAC_PICTURE && !comment_placed)
            place_comment();
        bytes(block_header(b.type, b.length, false));
        original(b.body(), b.length, pictures[i]);
    }
    if (!comment_placed)
        place_comment();
    bytes(block_header(FLAC_PADDING, padding, true) + QByteArray(int(padding), '\0'));
    original(chain.audio_start, s.size() - chain.audio_start);
    s.rebuild(std::move(pieces));
    return true;
}
