#pragma once

#include <QByteArray>
#include <QImage>
#include <QPixmap>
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

// The display form: RGB(A), no colour profile, fitted into 200 x 200, passed through PNG.
// Empty when the bytes do not decode. The pixmap form needs a GUI application.
std::optional<QImage> cover_thumbnail_image(const QByteArray& bytes);
std::optional<QPixmap> cover_thumbnail(const QByteArray& bytes);

// "JPEG", "PNG", ... as the image reader names the format, or "" when it cannot tell.
QString cover_format_name(const QByteArray& bytes);
