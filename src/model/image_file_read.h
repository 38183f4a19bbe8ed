#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Cover images are read from names the user or a backup folder gives, where anything may
// stand: a FIFO that never ends, a link to a device that never stops giving bytes, a text
// file or a system file under an image's name. Every entry that embeds an image file reads it
// here, so all of them refuse the same things for the same reasons.

// No cover needs more; a bigger file is refused unread.
constexpr qint64 MAX_IMAGE_FILE_BYTES = 64 * 1024 * 1024;

struct ImageFileRead {
    std::optional<QByteArray> bytes; // none when refused
    // Why it was refused: "not a regular file", "larger than 64 MiB", "the image file is
    // empty", "not an image", or the system's text for a file that cannot be opened or read.
    QString error;
};

// Opens without waiting (a FIFO cannot block the caller), keeps only regular files as they
// stand after opening, reads at most the cap and accepts only bytes that begin like a JPEG or
// a PNG, the two kinds a cover is stored as. Nothing is decoded.
ImageFileRead read_image_file(const QString& path);

// True when `bytes` start with the JPEG or the PNG signature.
bool has_image_signature(const QByteArray& bytes);
