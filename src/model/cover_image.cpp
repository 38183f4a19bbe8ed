#include "model/cover_image.h"

#include <QBuffer>
#include <QColorSpace>
#include <QImageReader>

#include <cstring>

bool cover_is_jpeg_name(const QString& file_name) {
    const QString lower = file_name.toLower();
    return lower.endsWith(".jpg") || lower.endsWith(".jpeg");
}

bool cover_is_jpeg_bytes(const QByteArray& bytes) {
    return bytes.startsWith("\xFF\xD8\xFF");
}

namespace {
inline quint64 rotl(quint64 x, int r) {
    return (x << r) | (x >> (64 - r));
}
constexpr quint64 P1 = 0x9E3779B185EBCA87ULL;
constexpr quint64 P2 = 0xC2B2AE3D27D4EB4FULL;
constexpr quint64 P3 = 0x165667B19E3779F9ULL;
inline quint64 mix(quint64 h) {
    h ^= h >> 33;
    h *= P2;
    h ^= h >> 29;
    h *= P3;
    return h ^ (h >> 32);
}
} // namespace

QByteArray cover_fingerprint_of(const char* data, qint64 size) {
    // Four independent lanes over 32-byte stripes keep the multiplier busy, so hashing every
    // cover on load costs little next to parsing the file; the 256-bit state folds into two
    // 64-bit words, wide enough that different covers never compare equal by accident.
    quint64 v[4] = {P1 + P2, P2, 0, quint64(0) - P1};
    qint64 i = 0;
    for (; i + 32 <= size; i += 32) {
        quint64 w[4];
        std::memcpy(w, data + i, 32);
        for (int k = 0; k < 4; ++k)
            v[k] = rotl(v[k] + w[k] * P2, 31) * P1;
    }
    quint64 tail[4] = {0, 0, 0, 0};
    if (size > i) // an empty cover's bytes may be a null pointer, which memcpy must not get
        std::memcpy(tail, data + i, size_t(size - i));
    for (int k = 0; k < 4; ++k)
        v[k] = rotl(v[k] + (tail[k] ^ quint64(k + 1)) * P2, 31) * P1;
    const quint64 a =
        mix(rotl(v[0], 1) + rotl(v[1], 7) + rotl(v[2], 12) + rotl(v[3], 18) + quint64(size));
    const quint64 b = mix((v[0] * P3) ^ rotl(v[1] * P1, 29) ^ rotl(v[2] * P2, 43) ^
                          rotl(v[3] * P3, 53) ^ ~quint64(size));
    QByteArray out(24, '\0');
    const quint64 parts[3] = {quint64(size), a, b};
    std::memcpy(out.data(), parts, 24);
    return out;
}

CoverThumbnail make_cover_thumbnail(const QByteArray& bytes) {
    CoverThumbnail out;
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // The header alone tells the size, before a single pixel is allocated.
    out.declared = reader.size();
    if (out.declared.isValid()) {
        if (qint64(out.declared.width()) * out.declared.height() > MAX_COVER_PIXELS) {
            out.too_large = true;
            out.error = QStringLiteral("the picture is %1 x %2 pixels, too large to decode")
                            .arg(out.declared.width())
                            .arg(out.declared.height());
            return out;
        }
        // JPEG decodes straight at (about) this size; other formats are shrunk by the reader.
        if (out.declared.width() > 200 || out.declared.height() > 200)
            reader.setScaledSize(out.declared.scaled(200, 200, Qt::KeepAspectRatio));
    }
    QImage image;
    if (!reader.read(&image) || image.isNull()) {
        out.error = QStringLiteral("the bytes are not an image that can be decoded");
        return out;
    }
    switch (image.format()) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
    case QImage::Format_RGB888:
    case QImage::Format_RGBA8888:
    case QImage::Format_RGBX8888:
        break;
    default: // palette, grey, mono, 16-bit... shown as plain RGB
        image = image.convertToFormat(QImage::Format_RGB32);
    }
    image.setColorSpace(QColorSpace());
    if (image.width() > 200 || image.height() > 200)
        image = image.scaled(200, 200, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    // PNG is lossless, so encoding the thumbnail and decoding it again would give these very
    // pixels back; only the plain pixel format is kept from that round trip.
    out.image = image.hasAlphaChannel() ? image.convertToFormat(QImage::Format_ARGB32)
                                        : image.convertToFormat(QImage::Format_RGB32);
    return out;
}

std::optional<QImage> cover_thumbnail_image(const QByteArray& bytes) {
    CoverThumbnail thumb = make_cover_thumbnail(bytes);
    if (thumb.image.isNull())
        return std::nullopt;
    return std::move(thumb.image);
}

QString cover_format_name(const QByteArray& bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    return QString::fromLatin1(reader.format()).toUpper();
}
