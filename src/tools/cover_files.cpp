/*
 * Checks what may be dropped on the cover view and proposes a file name for saving a cover.
 */
#include "tools/cover_files.h"

bool accepts_cover_drop(const QList<QUrl>& urls) {
    if (urls.size() != 1)
        return false;
    // A URL that is not a local file gives an empty path here and so fails all three endings.
    const QString path = urls.first().toLocalFile().toLower();
    return path.endsWith(".png") || path.endsWith(".jpg") || path.endsWith(".jpeg");
}

QString cover_default_extension(const QByteArray& bytes) {
    if (bytes.startsWith("\xFF\xD8\xFF"))
        return "jpg";
    return "png";
}

QString cover_default_save_name(const std::optional<QString>& audio_file_name,
                                const QByteArray& bytes) {
    QString base = "cover";
    if (audio_file_name) {
        // Only the last extension goes: "a.b.flac" with JPEG bytes gives "a.b_cover.jpg".
        const int dot = audio_file_name->lastIndexOf('.');
        base = dot >= 0 ? audio_file_name->left(dot) : *audio_file_name;
    }
    return QString("%1_cover.%2").arg(base, cover_default_extension(bytes));
}
