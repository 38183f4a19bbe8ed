#pragma once

// A save that changes only the Vorbis comment of a FLAC file needs none of TagLib's work:
// the blocks are laid out here, in the order TagLib's save gives them (STREAMINFO, every
// other block as it was with the comment before the first picture, one padding block
// last), so the result is the one the full save would make, at the cost of a few reads.

#include <QByteArray>

class SaveStream;

// Lays the metadata of the new content out again with `comment_body` as its VORBIS_COMMENT,
// when that fits in the room the metadata takes now (the audio stays where it is) and the
// file is one TagLib would save the same way: no ID3 tag, a sound block chain with exactly
// one comment, pictures that TagLib renders as they stand. False, with nothing changed, otherwise.
bool lay_out_flac_comment(SaveStream& s, const QByteArray& comment_body);
