#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

#include <optional>

// Cover kinds are only ever JPEG or PNG: by name for image files, by content for bytes.
bool cover_is_jpeg_name(const QString& file_name);
bool cover_is_jpeg_bytes(const QByteArray& bytes);
inline const char* cover_mime(bool jpeg) {
    return jpeg ? "image/jpeg" : "image/png";
}

// Equal for equal bytes; 24 bytes (length and a 128-bit hash), empty for no cover.
QByteArray cover_fingerprint_of(const char* data, qint64 size);

// Covers come from files and drops, where a few kilobytes can declare a picture of billions
// of pixels. A cover declaring more than this is not decoded at all: a 6,000 x 6,000 scan
// still shows, and no decode needs more than about 160 MB.
constexpr qint64 MAX_COVER_PIXELS = 40'000'000;

// The display form of a cover: RGB(A), no colour profile, fitted into 200 x 200 (decoded at
// that size where the format can), the pixels a PNG round trip would give. Plain image data,
// so nothing here needs a GUI application.
struct CoverThumbnail {
    QImage image;           // null when there is no thumbnail
    QSize declared;         // the size the bytes declare; invalid when they declare none
    bool too_large = false; // declared more than MAX_COVER_PIXELS, so never decoded
    QString error;          // why there is no thumbnail, for the diagnostic line
};
CoverThumbnail make_cover_thumbnail(const QByteArray& bytes);
// The image alone; empty for bytes that do not decode or declare too many pixels.
std::optional<QImage> cover_thumbnail_image(const QByteArray& bytes);

// "JPEG", "PNG", ... as the image reader names the format, or "" when it cannot tell.
QString cover_format_name(const QByteArray& bytes);
