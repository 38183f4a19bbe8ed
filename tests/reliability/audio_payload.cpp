/*
 * Collects the audio-bearing bytes of a file, choosing the walk by extension, so that two versions
 * of it can be compared whatever their tags. MP3 and FLAC first step over a leading ID3v2 tag, WAV
 * goes from chunk to chunk, and MP4 descends through nested boxes to the tables that locate each
 * sample. Failures leave through fail(), which sets the reason; on success the reason is not
 * touched. The output is cleared on entry and filled along the way, so after a failure it may hold
 * part of the audio.
 */
#include "audio_payload.h"

#include "byte_fields.h"

#include <vector>

namespace {

using byte_fields::be;
using byte_fields::le32;

// Returns 0 without a tag, so callers can start there either way. The size holds seven bits per
// byte: 00 00 02 01 is 2 * 128 + 1 = 257, which ends the tag at 267 with its header, or at 277
// with a footer. The result may lie past the end of the file; callers have to check.
qint64 id3v2_end(const QByteArray& b) {
    if (b.size() < 10 || !b.startsWith("ID3"))
        return 0;
    qint64 size = 0;
    for (int i = 6; i < 10; ++i)
        size = (size << 7) | (quint8(b[i]) & 0x7f);
    const bool footer = quint8(b[5]) & 0x10;
    return 10 + size + (footer ? 10 : 0);
}

bool fail(QString* reason, const QString& text) {
    *reason = text;
    return false;
}

// Box [at, end) holding children; finds the first child of `type`.
bool find_box(const QByteArray& b, qint64 at, qint64 end, const char* type, qint64* box,
              qint64* box_end) {
    while (at + 8 <= end) {
        qint64 len = qint64(be(b, at, 4));
        qint64 header = 8;
        // A length of 1 means the real one follows the type as 64 bits, making the header 16
        // bytes. A length of 0 means the box runs to the end of its parent.
        if (len == 1 && at + 16 <= end) {
            len = qint64(be(b, at + 8, 8));
            header = 16;
        } else if (len == 0) {
            len = end - at;
        }
        // Refusing a length shorter than the header also guarantees that the walk moves forward
        // and ends.
        if (len < header || at + len > end)
            return false;
        if (b.mid(int(at) + 4, 4) == type) {
            *box = at + header;
            *box_end = at + len;
            return true;
        }
        at += len;
    }
    return false;
}

bool mp4_payload(const QByteArray& b, QByteArray* out, QString* reason) {
    qint64 moov = 0, moov_end = 0;
    if (!find_box(b, 0, b.size(), "moov", &moov, &moov_end))
        return fail(reason, "no readable moov box");
    int tracks = 0;
    for (qint64 at = moov; at + 8 <= moov_end;) {
        qint64 trak = 0, trak_end = 0;
        if (!find_box(b, at, moov_end, "trak", &trak, &trak_end))
            break;
        // The next search starts behind this track, so each one is taken once and in file order.
        at = trak_end;
        qint64 p = trak, e = trak_end;
        // Each step narrows [p, e) to the contents of the box just found, ending inside stbl.
        for (const char* step : {"mdia", "minf", "stbl"}) {
            qint64 np = 0, ne = 0;
            if (!find_box(b, p, e, step, &np, &ne))
                return fail(reason, QString("track without %1").arg(step));
            p = np;
            e = ne;
        }
        qint64 stsd = 0, stsd_end = 0, stsz = 0, stsz_end = 0, stsc = 0, stsc_end = 0, stco = 0,
               stco_end = 0;
        bool co64 = false;
        if (!find_box(b, p, e, "stsd", &stsd, &stsd_end) ||
            !find_box(b, p, e, "stsz", &stsz, &stsz_end) ||
            !find_box(b, p, e, "stsc", &stsc, &stsc_end))
            return fail(reason, "sample table incomplete");
        if (!find_box(b, p, e, "stco", &stco, &stco_end)) {
            if (!find_box(b, p, e, "co64", &stco, &stco_end))
                return fail(reason, "no chunk offsets");
            co64 = true;
        }
        out->append(b.mid(int(stsd), int(stsd_end - stsd)));
        // These are the fixed parts: version and flags, then size and count for stsz, or just a
        // count for the others.
        if (stsz + 12 > stsz_end || stsc + 8 > stsc_end || stco + 8 > stco_end)
            return fail(reason, "sample table cut short");
        const quint64 fixed = be(b, stsz + 4, 4);
        const quint64 samples = be(b, stsz + 8, 4);
        const quint64 pairs = be(b, stsc + 4, 4);
        const quint64 chunks = be(b, stco + 4, 4);
        const int offset_width = co64 ? 8 : 4;
        // Keeps the table reads below inside their boxes. With 100 samples of varying size, stsz
        // needs 12 + 400 bytes.
        if ((fixed == 0 && stsz + 12 + qint64(samples) * 4 > stsz_end) ||
            stsc + 8 + qint64(pairs) * 12 > stsc_end ||
            stco + 8 + qint64(chunks) * offset_width > stco_end)
            return fail(reason, "sample table longer than its box");
        quint64 sample = 0;
        for (quint64 chunk = 1; chunk <= chunks && sample < samples; ++chunk) {
            quint64 per_chunk = 0;
            // An stsc entry holds from its first chunk until the next entry starts, so the last
            // match wins. With entries (1, 10) and (5, 4), chunk 3 has 10 samples and chunk 5 has
            // 4. This relies on ascending entries.
            for (quint64 k = 0; k < pairs; ++k)
                if (be(b, stsc + 8 + qint64(k) * 12, 4) <= chunk)
                    per_chunk = be(b, stsc + 8 + qint64(k) * 12 + 4, 4);
            qint64 offset =
                qint64(be(b, stco + 8 + qint64(chunk - 1) * offset_width, offset_width));
            // Samples lie back to back within a chunk; only its start comes from the offset table,
            // counted from the beginning of the file.
            for (quint64 s = 0; s < per_chunk && sample < samples; ++s, ++sample) {
                const qint64 size =
                    fixed ? qint64(fixed) : qint64(be(b, stsz + 12 + qint64(sample) * 4, 4));
                if (offset < 0 || offset + size > b.size())
                    return fail(reason, QString("sample %1 lies past the end").arg(sample));
                out->append(b.constData() + offset, int(size));
                offset += size;
            }
        }
        if (sample < samples)
            return fail(reason, "fewer chunks than samples");
        ++tracks;
    }
    if (tracks == 0)
        return fail(reason, "no track");
    return true;
}

} // namespace

bool audio_payload(const QByteArray& b, const QString& extension, QByteArray* out,
                   QString* reason) {
    out->clear();
    // The extension is expected with its dot, in either case.
    const QString ext = extension.toLower();
    if (ext == ".mp3") {
        const qint64 start = id3v2_end(b);
        if (start >= b.size())
            return fail(reason, "no audio after the ID3v2 tag");
        *out = b.mid(int(start));
        return true;
    }
    if (ext == ".wav") {
        if (b.size() < 12 || !b.startsWith("RIFF") || b.mid(8, 4) != "WAVE")
            return fail(reason, "not RIFF/WAVE");
        bool fmt = false, data = false;
        for (qint64 at = 12; at + 8 <= b.size();) {
            const quint32 len = le32(b, at + 4);
            const QByteArray id = b.mid(int(at), 4);
            if (id == "fmt " || id == "data") {
                if (at + 8 + qint64(len) > b.size())
                    return fail(reason, QString("%1 chunk cut short").arg(QString(id)));
                // The chunk header is kept too, so a changed length counts as a difference.
                out->append(b.mid(int(at), 8 + int(len)));
                (id == "data" ? data : fmt) = true;
            }
            // Odd chunks are followed by a pad byte that their length leaves out: a length of 5
            // moves on by 14.
            at += 8 + qint64(len) + (len & 1);
        }
        if (!fmt || !data)
            return fail(reason, "no fmt or data chunk");
        return true;
    }
    if (ext == ".flac") {
        qint64 at = id3v2_end(b);
        if (b.mid(int(at), 4) != "fLaC")
            return fail(reason, "no fLaC marker");
        at += 4;
        for (bool last = false; !last;) {
            if (at + 4 > b.size())
                return fail(reason, "metadata runs past the end");
            // The top bit marks the last metadata block, the other seven give its type, and three
            // bytes of length follow.
            last = quint8(b[int(at)]) & 0x80;
            const int type = quint8(b[int(at)]) & 0x7f;
            const qint64 len = qint64(be(b, at + 1, 3));
            // Type 0 is the stream information. Other blocks, such as comments, pictures and
            // padding, may change in a save and are skipped.
            if (type == 0)
                out->append(b.mid(int(at) + 4, int(len)));
            at += 4 + len;
        }
        // A FLAC frame starts with 0xff, so a wrong block length that leads elsewhere is usually
        // noticed here.
        if (at >= b.size() || quint8(b[int(at)]) != 0xff)
            return fail(reason, "no frame right after the metadata");
        out->append(b.mid(int(at)));
        return true;
    }
    if (ext == ".m4a")
        return mp4_payload(b, out, reason);
    return fail(reason, "unknown kind");
}
