/*
 * Finds one cover to show for several selected files and describes a cover's format and size in a
 * line below it. The batch path compares fingerprints first and reads the bytes of a single file
 * only when they are the same; otherwise it shows a text. _update_cover_info gets those bytes, or
 * nullopt to blank the line.
 */
#include "ui/corvanel.h"

#include "model/cover_image.h"
#include "tools/batch_edit.h"
#include "ui/cover_art_label.h"

#include <QBuffer>
#include <QImageReader>
#include <QLabel>

#include <iostream>

void Corvanel::_update_cover_info(const std::optional<QByteArray>& data) {
    if (!data) {
        cover_info_label->clear();
        return;
    }
    // QBuffer needs an array it may point to, and it does not copy it, so this one has to outlive
    // the buffer and the reader.
    QByteArray bytes = *data;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    if (!reader.canRead()) {
        cover_info_label->clear();
        return;
    }
    QString format = QString::fromLatin1(reader.format()).toUpper();
    const QSize size = reader.size();
    // A format can be recognised and still not tell its size; the line then stays blank instead of
    // showing -1 x -1.
    if (!size.isValid()) {
        cover_info_label->clear();
        return;
    }
    if (format.isEmpty())
        format = "UNKNOWN";
    cover_info_label->setText(
        QString("%1  %2 x %3").arg(format).arg(size.width()).arg(size.height()));
}

void Corvanel::load_batch_cover_art(const std::vector<int>& rows) {
    if (rows.empty())
        return;
    // Fingerprints instead of bytes: a thousand selected files must not mean a thousand
    // cover reads before the fields can show.
    QList<QByteArray> fingerprints;
    fingerprints.reserve(int(rows.size()));
    const AudioFile* first = nullptr;
    for (int row : rows) {
        if (row < 0 || size_t(row) >= audio_files.size())
            continue;
        const AudioFile* file = audio_files[size_t(row)].get();
        if (!first)
            first = file;
        fingerprints << file->cover_fingerprint();
    }
    switch (shared_cover(fingerprints)) {
    case SharedCover::None:
        _set_cover_text("No cover art");
        _update_cover_info(std::nullopt);
        return;
    case SharedCover::Different:
        _set_cover_text("Multiple files\nwith different\ncover art");
        _update_cover_info(std::nullopt);
        return;
    case SharedCover::Same:
        break;
    }
    // The covers are the same, so the first valid row stands for all of them.
    const std::optional<QByteArray> bytes = first->get_cover_art_data();
    const CoverThumbnail thumb = cover_label->show_cover(bytes);
    if (thumb.image.isNull()) {
        std::cout << "Error displaying cover art: "
                  << (bytes ? thumb.error : QString("the cover could not be read")).toStdString()
                  << std::endl;
        // An image too large to show still has readable bytes, so its format and size are given
        // below. After other failures the line is blanked.
        if (!thumb.too_large) {
            _update_cover_info(std::nullopt);
            return;
        }
    }
    _update_cover_info(bytes);
}
