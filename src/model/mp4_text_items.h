#pragma once

// The text of MP4 items as their data atoms hold it. TagLib keeps a UTF-8 value only up to
// its first NUL, and a save renders every item again from what it kept; these read the values
// whole, so loading shows them and a save can hand them back to TagLib before it renders.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <map>

// mp4atom.h names TagLib::File as plain "File" inside namespace MP4: it has to come before
// MP4::File is declared.
#include <taglib/mp4atom.h>
#include <taglib/mp4file.h>

// Item name (Latin-1, "\251nam" for the title) -> its UTF-8 values, decoded with their full
// length. Freeform ("----") items, the pictures and data of other types are left out.
std::map<QByteArray, QStringList> read_mp4_texts(TagLib::MP4::File& f);

// Puts the whole values back into TagLib's items wherever TagLib cut one short.
void restore_mp4_texts(TagLib::MP4::File& f, const std::map<QByteArray, QStringList>& texts);
