#pragma once

// What the containers' size fields can hold. A FLAC metadata block gives its length in 24
// bits and an ID3v2 tag its size in 28; TagLib writes a longer block or tag with the length
// cut short, which other readers then reject, and our own reader may not notice. A save that
// would need more is refused before anything is written.

#include <QtGlobal>

constexpr qint64 FLAC_BLOCK_MAX = 0xFFFFFF;             // bytes after the block header
constexpr qint64 ID3V2_TAG_MAX = (qint64(1) << 28) - 1; // bytes after the tag header
constexpr qint64 ID3V2_FRAME_HEADER = 10;

// The body of the PICTURE block TagLib writes for a picture of `data_size` bytes.
qint64 flac_picture_block_size(qint64 data_size, qint64 mime_size, qint64 description_size);
// The whole APIC frame (header included) the model writes for such a picture.
qint64 id3_picture_frame_size(qint64 data_size, qint64 mime_size, qint64 description_size);

// Each throws AudioFileError naming the limit when `size` exceeds it.
void check_flac_picture_fits(qint64 block_size);
void check_flac_comment_fits(qint64 block_size);
void check_id3_picture_fits(qint64 frame_size);
// `body_size`: the rendered tag's bytes after its header (frames and padding).
void check_id3_tag_fits(qint64 body_size);
