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
    // Two independent lanes over 8-byte words: fast enough to run on every load, and wide
    // enough that two different covers never compare equal by accident.
    quint64 a = P1 ^ quint64(size), b = P2 + quint64(size);
    qint64 i = 0;
    for (; i + 8 <= size; i += 8) {
        quint64 w;
        std::memcpy(&w, data + i, 8);
        a = rotl(a ^ (w * P2), 31) * P1;
        b = rotl(b + (w * P3), 27) * P2 + P1;
    }
    quint64 tail = 0;
    std::memcpy(&tail, data + i, size_t(size - i));
    a = mix(a ^ (tail * P3));
    b = mix(b + tail + P1);
    QByteArray out(24, '\0');
    const quint64 parts[3] = {quint64(size), a, b};
    std::memcpy(out.data(), parts, 24);
    return out;
}

std::optional<QImage> cover_thumbnail_image(const QByteArray& bytes) {
    QImage image;
    if (!image.loadFromData(bytes) || image.isNull())
        return std::nullopt;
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
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG"))
        return std::nullopt;
    QImage decoded;
    if (!decoded.loadFromData(png, "PNG"))
        return std::nullopt;
    return decoded;
}

std::optional<QPixmap> cover_thumbnail(const QByteArray& bytes) {
    const auto image = cover_thumbnail_image(bytes);
    if (!image)
        return std::nullopt;
    QPixmap pixmap = QPixmap::fromImage(*image);
    if (pixmap.isNull())
        return std::nullopt;
    return pixmap;
}

QString cover_format_name(const QByteArray& bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    return QString::fromLatin1(reader.format()).toUpper();
}
