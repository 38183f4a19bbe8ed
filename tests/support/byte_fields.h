#pragma once

// Number fields of audio containers read out of raw bytes; the caller has checked the range.

#include <QByteArray>

namespace byte_fields {

// Big-endian, as MP4 boxes and FLAC block headers store them; `width` up to 8 bytes.
inline quint64 be(const QByteArray& b, qint64 at, int width) {
    quint64 v = 0;
    for (int i = 0; i < width; ++i)
        v = (v << 8) | quint8(b[int(at) + i]);
    return v;
}

// Little-endian 32-bit, as RIFF chunk sizes.
inline quint32 le32(const QByteArray& b, qint64 at) {
    quint32 v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | quint8(b[int(at) + i]);
    return v;
}

} // namespace byte_fields
