#pragma once

// Byte-level readers for checking what a save really wrote: RIFF chunks, the raw ID3v2 tag
// and its frames as they stand in the file (before TagLib converts anything), and small
// WAV files built in memory.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtEndian>

#include "fixtures.h"

#include <vector>

namespace probe {

inline QByteArray le32(quint32 v) {
    QByteArray b(4, '\0');
    qToLittleEndian<quint32>(v, b.data());
    return b;
}

inline quint32 read_le32(const QByteArray& b, int at) {
    return qFromLittleEndian<quint32>(b.constData() + at);
}

// A chunk with its header and, for an odd size, its pad byte.
inline QByteArray chunk(const QByteArray& id, const QByteArray& data) {
    QByteArray c = id + le32(quint32(data.size())) + data;
    if (data.size() % 2)
        c.append('\0');
    return c;
}

// "RIFF", the size of what follows, the form type, then the body as given.
inline QByteArray riff(const QByteArray& body, const QByteArray& magic = "RIFF",
                       const QByteArray& form = "WAVE") {
    return magic + le32(quint32(body.size() + 4)) + form + body;
}

inline QByteArray fmt_chunk(quint32 rate, quint16 bits, quint16 channels) {
    QByteArray d;
    auto put16 = [&](quint16 v) { d.append(char(v & 0xFF)).append(char(v >> 8)); };
    put16(1); // PCM
    put16(channels);
    d += le32(rate);
    d += le32(rate * channels * bits / 8);
    put16(quint16(channels * bits / 8));
    put16(bits);
    return chunk("fmt ", d);
}

// A playable PCM WAV of `frames` sample frames of silence.
inline QByteArray silent_wav(quint32 rate, quint16 bits, quint64 frames) {
    const char silence = bits == 8 ? char(0x80) : char(0);
    return riff(fmt_chunk(rate, bits, 1) +
                chunk("data", QByteArray(int(frames * bits / 8), silence)));
}

struct Chunk {
    QByteArray id;
    quint32 size = 0;
    int offset = 0;
    QByteArray data; // as far as the file reaches
};

// The chunks of a RIFF file from offset 12 to the physical end.
inline std::vector<Chunk> chunks(const QByteArray& file) {
    std::vector<Chunk> out;
    for (int pos = 12; pos + 8 <= file.size();) {
        Chunk c;
        c.id = file.mid(pos, 4);
        c.size = read_le32(file, pos + 4);
        c.offset = pos;
        c.data = file.mid(pos + 8, int(c.size));
        out.push_back(c);
        pos += 8 + int(c.size) + int(c.size % 2);
    }
    return out;
}

inline QList<QByteArray> chunk_ids(const QByteArray& file) {
    QList<QByteArray> ids;
    for (const auto& c : chunks(file))
        ids << (c.id == "LIST" ? c.id + "/" + c.data.left(4) : c.id);
    return ids;
}

inline QByteArray chunk_data(const QByteArray& file, const QByteArray& id) {
    for (const auto& c : chunks(file))
        if (c.id == id)
            return c.data;
    return QByteArray();
}

inline int synchsafe(const QByteArray& b, int at) {
    int v = 0;
    for (int i = 0; i < 4; ++i)
        v = (v << 7) | (quint8(b[at + i]) & 0x7F);
    return v;
}

inline int big_endian32(const QByteArray& b, int at) {
    return int(qFromBigEndian<quint32>(b.constData() + at));
}

// The whole ID3v2 tag of an MP3 (at the start) or of a WAV file (its ID3 chunk).
inline QByteArray id3_tag(const QString& path) {
    const QByteArray file = fixtures::read(path);
    if (file.startsWith("RIFF")) {
        for (const auto& c : chunks(file))
            if (c.id == "id3 " || c.id == "ID3 ")
                return c.data;
        return QByteArray();
    }
    if (!file.startsWith("ID3"))
        return QByteArray();
    return file.left(10 + synchsafe(file, 6));
}

struct RawFrame {
    QByteArray id;
    QByteArray data;
};

// The frames of an ID3v2.3 or v2.4 tag, in file order, as bytes.
inline std::vector<RawFrame> raw_frames(const QByteArray& tag) {
    std::vector<RawFrame> out;
    if (tag.size() < 10)
        return out;
    const int version = tag[3];
    const int end = 10 + synchsafe(tag, 6);
    for (int pos = 10; pos + 10 <= end && tag[pos] != '\0';) {
        const int size = version >= 4 ? synchsafe(tag, pos + 4) : big_endian32(tag, pos + 4);
        out.push_back({tag.mid(pos, 4), tag.mid(pos + 10, size)});
        pos += 10 + size;
    }
    return out;
}

inline QList<QByteArray> raw_frame_data(const QByteArray& tag, const QByteArray& id) {
    QList<QByteArray> out;
    for (const auto& f : raw_frames(tag))
        if (f.id == id)
            out << f.data;
    return out;
}

// The text of a text frame's data (encoding byte first), strings separated by "\n".
inline QString raw_text(const QByteArray& data) {
    if (data.isEmpty())
        return QString();
    const int encoding = data[0];
    QByteArray body = data.mid(1);
    QString text;
    if (encoding == 0) {
        text = QString::fromLatin1(body.constData(), body.size());
    } else if (encoding == 3) {
        text = QString::fromUtf8(body.constData(), body.size());
    } else {
        // UTF-16: each string may start with its own byte-order mark.
        bool little = encoding == 1;
        QVector<ushort> units;
        for (int i = 0; i + 1 < body.size(); i += 2) {
            ushort u = little ? ushort(quint8(body[i]) | quint8(body[i + 1]) << 8)
                              : ushort(quint8(body[i]) << 8 | quint8(body[i + 1]));
            if (u == 0xFEFF || u == 0xFFFE) {
                if (u == 0xFFFE)
                    little = !little;
                continue;
            }
            units << u;
        }
        text = QString::fromUtf16(units.constData(), units.size());
    }
    while (text.endsWith(QChar(0)))
        text.chop(1);
    return text.replace(QChar(0), QChar('\n'));
}

} // namespace probe
