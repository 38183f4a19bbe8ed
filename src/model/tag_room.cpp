/*
 * Keeps room for later tag edits by adding zero padding after a tag was rewritten. The caller
 * reads the head or layout before the rewrite and hands it to the matching keep function
 * afterwards, on the same stream. A tag that shrank is padded back to its old end, so what follows
 * it returns to its old offset. Padding goes in through SaveStream::replace, and the length field
 * is then patched to match.
 */
#include "model/tag_room.h"

#include "model/file_commit.h"
#include "model/flac_chain.h"
#include "model/format_limits.h"
#include "model/save_stream.h"

namespace {

constexpr quint8 ID3_EXTENDED_HEADER = 0x40;
constexpr quint8 ID3_FOOTER = 0x10;
constexpr qint64 SYNCHSAFE_MAX = (qint64(1) << 28) - 1;

// Four bytes of 7 bits each, highest first: 00 00 02 01 is 2 * 128 + 1 = 257.
qint64 synchsafe(const QByteArray& b, int at) {
    qint64 v = 0;
    for (int i = 0; i < 4; ++i)
        v = (v << 7) | (quint8(b[at + i]) & 0x7F);
    return v;
}

QByteArray synchsafe_bytes(qint64 v) {
    QByteArray b(4, '\0');
    for (int i = 3; i >= 0; --i, v >>= 7)
        b[i] = char(v & 0x7F);
    return b;
}

Id3Head parse_id3_head(const QByteArray& h) {
    Id3Head head;
    if (h.size() < 10 || !h.startsWith("ID3") || quint8(h[3]) < 2 || quint8(h[3]) > 4)
        return head;
    // A size byte with its top bit set is not synchsafe, so the head is taken as no tag at all.
    for (int i = 6; i < 10; ++i)
        if (quint8(h[i]) & 0x80)
            return head;
    head.present = true;
    head.version = h[3];
    head.flags = quint8(h[5]);
    // The stored size leaves out the 10-byte header and the footer; head.size is the whole tag.
    head.size = 10 + synchsafe(h, 6) + ((head.flags & ID3_FOOTER) ? 10 : 0);
    return head;
}

// The end of the last frame of a tag (its bytes from offset 0): padding starts there.
qint64 id3_frames_end(const QByteArray& tag, int version) {
    qint64 pos = 10;
    while (pos + 10 <= tag.size()) {
        const QByteArray id = tag.mid(int(pos), 4);
        // Padding is zeros, which cannot be part of a frame id, so the walk ends at its first
        // byte.
        for (char c : id)
            if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')))
                return pos;
        // Frame sizes are synchsafe in version 4 but plain big-endian in version 3; misreading
        // them would put the end in the wrong place.
        const qint64 size = version >= 4
                                ? synchsafe(tag, int(pos) + 4)
                                : qint64(quint8(tag[int(pos) + 4])) << 24 |
                                      quint8(tag[int(pos) + 5]) << 16 |
                                      quint8(tag[int(pos) + 6]) << 8 | quint8(tag[int(pos) + 7]);
        if (pos + 10 + size > tag.size())
            return pos;
        pos += 10 + size;
    }
    return pos;
}

// A tag with a footer may not have padding, and an extended header can record the padding size or
// a checksum that new zeros would make wrong.
bool can_pad(const Id3Head& head) {
    return head.present && !(head.flags & (ID3_FOOTER | ID3_EXTENDED_HEADER));
}

// `extra` zeros more padding at the end of the tag at the start of the content.
void grow_id3_padding(SaveStream& s, const Id3Head& head, qint64 extra) {
    if (extra <= 0 || head.size + extra - 10 > SYNCHSAFE_MAX)
        return;
    // Growing a 2000-byte tag by 48 inserts the zeros at 2000 and stores 2038, the new size less
    // the header.
    s.replace(head.size, 0, QByteArray(int(extra), '\0'));
    s.replace(6, 4, synchsafe_bytes(head.size + extra - 10));
}

} // namespace

Id3Head read_id3_head(SaveStream& s) {
    return parse_id3_head(s.read_at(0, 10));
}

void keep_id3_room(SaveStream& s, const Id3Head& before) {
    const Id3Head after = read_id3_head(s);
    if (!can_pad(after))
        return;
    if (before.present && after.size <= before.size) {
        grow_id3_padding(s, after, before.size - after.size);
        return;
    }
    // Padding the tag already has counts towards the room; when there is enough, the difference is
    // not positive and nothing is added.
    const qint64 padding = after.size - id3_frames_end(s.read_at(0, after.size), after.version);
    grow_id3_padding(s, after, ROOM_AFTER_MOVE - padding);
}

QByteArray pad_id3_tag(const QByteArray& tag, qint64 size) {
    const Id3Head head = parse_id3_head(tag.left(10));
    // The array must be exactly one whole tag, or zeros at its end would not be its padding;
    // otherwise it comes back unchanged.
    if (!can_pad(head) || head.size != tag.size() || size <= tag.size() ||
        size - 10 > SYNCHSAFE_MAX)
        return tag;
    QByteArray out = tag;
    out.append(QByteArray(int(size - tag.size()), '\0'));
    out.replace(6, 4, synchsafe_bytes(size - 10));
    return out;
}

FlacLayout read_flac_layout(SaveStream& s) {
    FlacLayout out;
    qint64 at = 0;
    const Id3Head id3 = read_id3_head(s);
    if (id3.present)
        at = id3.size;
    if (s.read_at(at, 4) != "fLaC")
        return out;
    out.first_block = at + 4;
    for (at = out.first_block; at + 4 <= s.size();) {
        const QByteArray h = s.read_at(at, 4);
        const qint64 length =
            qint64(quint8(h[1])) << 16 | qint64(quint8(h[2])) << 8 | qint64(quint8(h[3]));
        out.last_header = at;
        out.last_type = quint8(h[0]) & 0x7F;
        out.last_length = length;
        at += 4 + length;
        // The top bit marks the last metadata block. `valid` stays false when no such block is
        // found or when it runs past the end of the content.
        if (quint8(h[0]) & 0x80) {
            out.valid = at <= s.size();
            out.audio_start = at;
            return out;
        }
    }
    return out;
}

void keep_flac_room(SaveStream& s, const FlacLayout& before) {
    const FlacLayout after = read_flac_layout(s);
    // Room is given back only if the metadata starts where it did, became shorter and ends in a
    // padding block that can be widened.
    if (!before.valid || !after.valid || after.first_block != before.first_block ||
        after.audio_start >= before.audio_start || after.last_type != FLAC_PADDING)
        return;
    const qint64 extra = before.audio_start - after.audio_start;
    const qint64 length = after.last_length + extra;
    if (length > FLAC_BLOCK_MAX)
        return;
    // If audio moved from 8192 to 8000, 192 zeros go in before it and a last block of 100 bytes
    // becomes 292. The header lies before the insert, so its offset still holds.
    s.replace(after.audio_start, 0, QByteArray(int(extra), '\0'));
    s.replace(after.last_header + 1, 3, flac_length_bytes(length));
}
