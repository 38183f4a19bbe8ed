#pragma once

// Where the content of a file named by the user is really written. A name may be a symbolic
// link (music folders often are, and so are single files); a save through it must change
// the file it leads to and leave the link a link, so every write goes to the real file, and
// every file the program puts beside it for a save goes beside the real file too.

#include <QByteArray>
#include <QString>

// The path of the file `path` leads to, every link on the way followed, as the bytes the
// system calls take (never decoded again, so a name that is not valid text stays itself).
// Throws std::runtime_error with a reason a user can act on: a link to nothing, a link
// cycle, a missing file.
QByteArray written_path(const QString& path);

// The hidden name beside `real` that this program gives to its own `what` for that file:
// "/folder/.name.corvanel-what". Nothing else ever has such a name, so a leftover found
// there after a killed save is known to be this program's and to belong to that file. Where
// that would pass the longest name a folder takes, the name is replaced by a digest of it.
QByteArray companion_path(const QByteArray& real, const char* what);
constexpr int COMPANION_NAME_MAX = 255;
