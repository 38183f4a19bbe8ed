#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>

// Files as old taggers left them: legacy-encoded bytes written into ID3v2 text frames that
// declare Latin-1. Written by mutagen (Debian's python3-mutagen through /usr/bin/python3), so
// the fixture does not depend on the program under test.
namespace legacy_frames {

// Sets each frame (a text frame id such as "TIT2", or "COMM") of the MP3 at `path` to
// `bytes`, declared as Latin-1, in an ID3v2.3 tag. False when mutagen failed.
bool write_latin1(const QString& path, const QMap<QString, QByteArray>& frames);

// The declared text encoding of each text frame as mutagen reads it: 0 Latin-1, 1 UTF-16,
// 2 UTF-16BE, 3 UTF-8; and "version" for the tag's minor version (3 or 4).
QMap<QString, int> frame_encodings(const QString& path);

} // namespace legacy_frames
