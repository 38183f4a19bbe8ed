#pragma once

#include <QByteArray>
#include <QString>

// The bytes a decoder is fed, taken out of a file without decoding: what must stay identical
// whatever happens to the tags around them. The MP3 frames after the ID3v2 tag; the WAV
// "fmt " and "data" chunks; the FLAC stream information and frames; for MP4 the sample
// description and every sample, found through the sample tables exactly as a player finds
// them, so a save that moved the audio without fixing the chunk offsets is caught too.
//
// Returns false with a reason when the file's structure does not lead to the audio.
bool audio_payload(const QByteArray& file, const QString& extension, QByteArray* payload,
                   QString* reason);
