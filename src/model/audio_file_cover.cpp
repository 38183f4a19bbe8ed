/*
 * Answers questions about the cover from a pending change first, then from the size and
 * fingerprint kept at the last load or save; the picture itself is read from disk only on request.
 * The set_cover_art_data setters change memory and leave writing to a later save, while adding and
 * removing save and reload within the call.
 */
#include "model/audio_file.h"

#include "model/audio_file_formats.h"
#include "model/cover_image.h"
#include "model/image_file_read.h"

std::optional<QByteArray> AudioFile::get_cover_art_data() const {
    if (!_loaded)
        return std::nullopt;
    // A pending removal answers nullopt here, even though the file on disk still holds its
    // picture.
    if (_cover_change)
        return _cover_change->data;
    // Only a negative size means no cover; a picture of zero bytes, size 0, still counts as one.
    if (_cover_size < 0)
        return std::nullopt;
    try {
        if (is_id3_format())
            return read_id3_cover(filepath, _format);
        return read_flac_m4a_cover(filepath, _format);
    } catch (const std::exception& e) {
        print_line(
            QStringLiteral("Error getting cover art data: %1").arg(QString::fromUtf8(e.what())));
        return std::nullopt;
    }
}

std::optional<QImage> AudioFile::get_cover_art() const {
    const auto data = get_cover_art_data();
    // Either there is no cover or the read failed and has already printed its line, so nothing is
    // printed here.
    if (!data)
        return std::nullopt;
    CoverThumbnail thumb = make_cover_thumbnail(*data);
    if (thumb.image.isNull()) {
        print_line(QStringLiteral("Error getting cover art: %1").arg(thumb.error));
        return std::nullopt;
    }
    return std::move(thumb.image);
}

void note_cover(LoadedState& out, const char* data, qint64 size) {
    out.cover_size = size;
    out.cover_fingerprint = cover_fingerprint_of(data, size);
}

bool AudioFile::has_cover() const {
    return _cover_change ? _cover_change->data.has_value() : _cover_size >= 0;
}

// save_changes calls this before it resets _cover_change, and so records the fingerprint of the
// bytes it has just written.
QByteArray AudioFile::cover_fingerprint() const {
    if (_cover_change)
        return _cover_change->data ? cover_fingerprint_of(_cover_change->data->constData(),
                                                          _cover_change->data->size())
                                   : QByteArray();
    return _has_cover_fingerprint
               ? QByteArray(_cover_fingerprint.data(), int(_cover_fingerprint.size()))
               : QByteArray();
}

bool AudioFile::save_cover_now(const std::function<CoverChange()>& make, int id3v2_version,
                               const QString& failure) {
    // A change that does not reach the disk must not wait in memory for the next save of any
    // tag to write it: on failure the cover is what it was before the call.
    const std::optional<CoverChange> before = _cover_change;
    bool saved = false;
    try {
        // When make throws, as for an unreadable image, nothing has been assigned or saved yet.
        _cover_change = make();
        save(id3v2_version);
        saved = true;
        // load discards pending changes, but save has just written the waiting tags along with the
        // cover, so none are lost.
        load();
        return true;
    } catch (const AudioFileError& e) {
        // If only load failed, the new cover is already on disk; restoring the earlier change
        // would queue it for the next save.
        if (!saved)
            _cover_change = before;
        print_line(QStringLiteral("%1: %2").arg(failure, e.text));
        return false;
    }
}

bool AudioFile::add_cover_art(const QString& image_path, int id3v2_version) {
    return save_cover_now(
        [&] {
            ImageFileRead image = read_image_file(image_path);
            if (!image.bytes)
                throw AudioFileError(QStringLiteral("%1: '%2'").arg(image.error, image_path));
            return CoverChange{std::move(*image.bytes), cover_is_jpeg_name(image_path)};
        },
        id3v2_version, QStringLiteral("Error adding cover art"));
}

bool AudioFile::remove_cover_art(int id3v2_version) {
    return save_cover_now(
        [] {
            return CoverChange{std::nullopt, false};
        },
        id3v2_version, QStringLiteral("Error removing cover art"));
}

void AudioFile::set_cover_art_data(const std::optional<QByteArray>& data) {
    if (!_loaded)
        return;
    // Removal is a CoverChange without data; an empty _cover_change means that nothing is pending.
    if (data)
        _cover_change = CoverChange{*data, cover_is_jpeg_bytes(*data)};
    else
        _cover_change = CoverChange{std::nullopt, false};
}

void AudioFile::set_cover_art_data(const QByteArray& data, bool jpeg) {
    if (_loaded)
        _cover_change = CoverChange{data, jpeg};
}
