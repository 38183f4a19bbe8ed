/*
 * Turns the body of a FLAC Vorbis comment block into a vendor string and raw fields, edits those
 * fields by name, and renders them back to bytes. Reading walks the block chain to the first
 * comment block and parses its body; writing walks the chain again and swaps in a rendered body.
 * Fields stay undecoded byte strings in between, so one that no change names is rendered exactly
 * as it was read.
 */
#include "model/vorbis_fields.h"

#include "model/flac_chain.h"
#include "model/format_limits.h"
#include "model/save_stream.h"
#include "model/taglib_access.h"

#include <taglib/tbytevector.h>
#include <taglib/tiostream.h>

namespace {

// Least significant byte first: 05 01 00 00 gives 0x105, or 261. The caller must make sure that
// four bytes remain at `at`.
quint32 le32(const QByteArray& b, qint64 at) {
    quint32 v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | quint8(b[int(at + i)]);
    return v;
}

void append_le32(QByteArray& out, qint64 v) {
    for (int i = 0; i < 4; ++i)
        out.append(char((v >> (8 * i)) & 0xFF));
}

// As TagLib: printable ASCII without "=".
bool is_field_name(const QByteArray& name) {
    if (name.isEmpty())
        return false;
    for (const char c : name)
        if (quint8(c) < 0x20 || quint8(c) > 0x7D || c == '=')
            return false;
    return true;
}

QByteArray name_of(const QByteArray& field) {
    const int eq = field.indexOf('=');
    return eq < 0 ? QByteArray() : field.left(eq);
}

} // namespace

std::optional<VorbisComment> parse_vorbis_comment(const QByteArray& body) {
    VorbisComment out;
    qint64 at = 0;
    const auto take = [&](QByteArray* into) {
        if (at + 4 > body.size())
            return false;
        const qint64 length = le32(body, at);
        at += 4;
        // Compared with what is left after the length itself, so `mid` is never asked for more
        // than the body holds.
        if (length > body.size() - at)
            return false;
        *into = body.mid(int(at), int(length));
        at += length;
        return true;
    };
    if (!take(&out.vendor) || at + 4 > body.size())
        return std::nullopt;
    const qint64 count = le32(body, at);
    at += 4;
    // Each field takes at least its 4-byte length: a larger count cannot be honest.
    if (count > (body.size() - at) / 4)
        return std::nullopt;
    out.fields.resize(size_t(count));
    for (QByteArray& field : out.fields)
        if (!take(&field))
            return std::nullopt;
    // Bytes after the last counted field are accepted but not kept, so rendering leaves them out.
    return out;
}

QByteArray render_vorbis_comment(const VorbisComment& comment) {
    QByteArray out;
    append_le32(out, comment.vendor.size());
    out.append(comment.vendor);
    append_le32(out, qint64(comment.fields.size()));
    for (const QByteArray& field : comment.fields) {
        append_le32(out, field.size());
        out.append(field);
    }
    return out;
}

std::pair<QString, QString> vorbis_field(const QByteArray& field) {
    const QByteArray name = name_of(field);
    if (!is_field_name(name))
        return {};
    // The split is at the first "=", so "TITLE=a=b" gives "title" and "a=b".
    return {QString::fromLatin1(name).toLower(),
            from_utf8_exact(field.constData() + name.size() + 1, field.size() - name.size() - 1)};
}

void apply_vorbis_changes(VorbisComment& comment,
                          const std::vector<std::pair<QString, QString>>& changes) {
    for (const auto& [key, value] : changes) {
        const QByteArray name = key.toUpper().toLatin1();
        const QByteArray replacement = name + '=' + value.toUtf8();
        // An empty value counts as placed from the start, so matching fields are dropped and
        // nothing is added. Otherwise, setting artist to "c" turns ARTIST=a, TITLE=t, artist=b
        // into ARTIST=c, TITLE=t.
        bool placed = value.isEmpty();
        std::vector<QByteArray> kept;
        kept.reserve(comment.fields.size() + 1);
        for (QByteArray& field : comment.fields) {
            if (name_of(field).compare(name, Qt::CaseInsensitive) != 0) {
                kept.push_back(std::move(field));
            } else if (!placed) {
                kept.push_back(replacement);
                placed = true;
            }
        }
        if (!placed)
            kept.push_back(replacement);
        comment.fields = std::move(kept);
    }
}

std::optional<VorbisComment> read_flac_vorbis_comment(TagLib::IOStream& s) {
    for (const FlacBlock& block : walk_flac_chain(s).blocks) {
        if (block.type != FLAC_VORBIS_COMMENT)
            continue;
        s.seek(long(block.body()));
        const TagLib::ByteVector body = s.readBlock((unsigned long)block.length);
        // A short read ends up here as a short body, which the parser rejects if a length runs
        // past it.
        return parse_vorbis_comment(QByteArray(body.data(), int(body.size())));
    }
    return std::nullopt;
}

bool replace_flac_vorbis_comment(SaveStream& s, const QByteArray& body) {
    const FlacChain chain = walk_flac_chain(s);
    const FlacBlock* comment = nullptr;
    for (const FlacBlock& block : chain.blocks)
        if (block.type == FLAC_VORBIS_COMMENT) {
            comment = &block;
            break;
        }
    // Decided before the first replace, so a false answer leaves the stream unchanged.
    if (!comment || body.size() > FLAC_BLOCK_MAX)
        return false;
    const qint64 growth = body.size() - comment->length;
    // Growth comes out of the padding at the end of the metadata, so the audio stays put.
    const FlacBlock& last = chain.blocks.back();
    if (growth > 0 && chain.audio_start >= 0 && &last != comment && last.type == FLAC_PADDING &&
        last.length >= growth) {
        // The padding lies behind the comment, so it is cut first, while the offsets from the walk
        // still hold. With a 100-byte comment, a 130-byte body and 500 bytes of padding, 30 go and
        // 470 stay.
        s.replace(last.body(), growth, QByteArray());
        s.replace(last.header + 1, 3, flac_length_bytes(last.length - growth));
    }
    s.replace(comment->body(), comment->length, body);
    // Skips the first header byte, which holds the block type and the last-block flag.
    s.replace(comment->header + 1, 3, flac_length_bytes(body.size()));
    return true;
}
