/*
 * Adds up the bytes a picture takes once wrapped as a FLAC block body or an ID3v2 frame, and
 * throws AudioFileError when a size passes what its container can hold; a size equal to the limit
 * passes.
 */
#include "model/format_limits.h"

#include "model/audio_file.h"

namespace {

[[noreturn]] void refuse(const char* what, const char* container, qint64 needed, qint64 limit) {
    throw AudioFileError(QStringLiteral("the %1 is too large for %2: it needs %3 bytes, and %2 "
                                        "holds at most %4; nothing was written")
                             .arg(QLatin1String(what), QLatin1String(container))
                             .arg(needed)
                             .arg(limit));
}

} // namespace

// For 1000 bytes of data, a 9-byte MIME type and no description this gives 32 + 9 + 0 + 1000 =
// 1041.
qint64 flac_picture_block_size(qint64 data_size, qint64 mime_size, qint64 description_size) {
    // Type, MIME length, description length, width, height, depth, colours, data length.
    return 8 * 4 + mime_size + description_size + data_size;
}

qint64 id3_picture_frame_size(qint64 data_size, qint64 mime_size, qint64 description_size) {
    // Encoding byte, MIME type and its NUL, picture type, description and its NUL.
    return ID3V2_FRAME_HEADER + 1 + mime_size + 1 + 1 + description_size + 1 + data_size;
}

void check_flac_picture_fits(qint64 block_size) {
    if (block_size > FLAC_BLOCK_MAX)
        refuse("picture", "a FLAC metadata block", block_size, FLAC_BLOCK_MAX);
}

void check_flac_comment_fits(qint64 block_size) {
    if (block_size > FLAC_BLOCK_MAX)
        refuse("text of the tags", "a FLAC metadata block", block_size, FLAC_BLOCK_MAX);
}

// One frame is held against the limit for a whole tag, so passing here does not prove that the tag
// with its other frames fits.
void check_id3_picture_fits(qint64 frame_size) {
    if (frame_size > ID3V2_TAG_MAX)
        refuse("picture", "an ID3v2 tag", frame_size, ID3V2_TAG_MAX);
}

void check_id3_tag_fits(qint64 body_size) {
    if (body_size > ID3V2_TAG_MAX)
        refuse("whole tag", "an ID3v2 tag", body_size, ID3V2_TAG_MAX);
}
