#pragma once

// Pictures whose header declares far more pixels than their few bytes hold, as a hostile file
// carries them: valid headers, almost no pixel data. Header-only, built into the test that
// includes it.

#include <QByteArray>

namespace fixtures {

inline QByteArray bytes_of(quint32 value, int count, bool big_endian) {
    QByteArray out;
    for (int i = 0; i < count; ++i)
        out.append(char(value >> (8 * (big_endian ? count - 1 - i : i))));
    return out;
}

inline quint32 png_crc(const QByteArray& data) {
    quint32 crc = 0xFFFFFFFFu;
    for (const char ch : data) {
        crc ^= quint8(ch);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

inline QByteArray png_chunk(const char* type, const QByteArray& data) {
    const QByteArray body = QByteArray(type, 4) + data;
    return bytes_of(quint32(data.size()), 4, true) + body + bytes_of(png_crc(body), 4, true);
}

// A PNG declaring width x height pixels (8-bit RGB, or 1-bit grey), whose data holds only the
// first few rows.
inline QByteArray png_declaring(quint32 width, quint32 height, bool one_bit_grey = false) {
    QByteArray header = bytes_of(width, 4, true) + bytes_of(height, 4, true);
    header.append(char(one_bit_grey ? 1 : 8)); // bit depth
    header.append(char(one_bit_grey ? 0 : 2)); // colour type: grey or RGB
    header.append(QByteArray(3, '\0'));        // deflate, adaptive filters, not interlaced
    const int row = 1 + int(one_bit_grey ? (width + 7) / 8 : width * 3);
    const QByteArray rows(row * 4, '\0');
    const QByteArray zlib_stream = qCompress(rows).mid(4); // without Qt's length prefix
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + png_chunk("IHDR", header) +
           png_chunk("IDAT", zlib_stream) + png_chunk("IEND", QByteArray());
}

// A 24-bit BMP declaring width x height pixels, without its pixel array.
inline QByteArray bmp_declaring(quint32 width, quint32 height) {
    QByteArray out("BM");
    out += bytes_of(54, 4, false); // file size as written
    out += bytes_of(0, 4, false);  // reserved
    out += bytes_of(54, 4, false); // offset of the pixels
    out += bytes_of(40, 4, false); // info header size
    out += bytes_of(width, 4, false);
    out += bytes_of(height, 4, false);
    out += bytes_of(1, 2, false);  // planes
    out += bytes_of(24, 2, false); // bits per pixel
    out += QByteArray(24, '\0');   // no compression; sizes and palette left open
    return out;
}

} // namespace fixtures
