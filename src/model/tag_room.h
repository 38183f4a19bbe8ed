#pragma once

// Keeping the room a file already has for its tags. TagLib gives back padding it thinks too
// large (above 1% of the file, or 1 MiB), which moves the audio even when the new tag would
// fit; and when a tag outgrows its room it leaves little or nothing for the next edit.
// These run on the new content after TagLib's save, before it is committed.

#include <QByteArray>
#include <QtGlobal>

class SaveStream;

// ID3v2 tag at the very start of the content (MP3); absent when there is none.
struct Id3Head {
    bool present = false;
    int version = 0;
    quint8 flags = 0;
    qint64 size = 0; // header, frames, padding and footer
};
Id3Head read_id3_head(SaveStream& s);

// After TagLib rewrote the tag at the start: a tag that fits in the old one is padded to
// its size, so nothing behind it moves; a tag that outgrew it gets ROOM_AFTER_MOVE padding.
void keep_id3_room(SaveStream& s, const Id3Head& before);

// A rendered ID3v2 tag padded with zeros to `size` bytes; unchanged when it is larger
// already or carries a footer or extended header (where padding cannot simply be added).
QByteArray pad_id3_tag(const QByteArray& tag, qint64 size);

// Where the FLAC metadata blocks lie (offsets of the new content).
struct FlacLayout {
    bool valid = false;
    qint64 first_block = 0; // just after "fLaC"
    qint64 audio_start = 0; // just after the last metadata block
    qint64 last_header = 0; // header of the last metadata block
    int last_type = -1;
    qint64 last_length = 0;
};
FlacLayout read_flac_layout(SaveStream& s);

// After TagLib rewrote the metadata blocks: when they now end before the audio did, the
// padding block at their end grows back to the old room, so the audio stays where it was.
void keep_flac_room(SaveStream& s, const FlacLayout& before);
