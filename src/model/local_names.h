#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QUrl>

// File names as the system spells them (bytes) and as the program holds them (text).
//
// A name whose bytes are not valid UTF-8 decodes to text that encodes back to other bytes: a
// byte 0xFF reads as U+FFFD, and the text then names the file whose name really holds U+FFFD,
// or nothing. Such a name is never used to open or write. It is held as a "refused path": a
// text that begins with NUL, which no file name holds and every open, stat and rename turns
// down, so it cannot reach any file even where nobody checks for it; the original bytes stay
// with it, for messages and for telling a folder from a file.

// Why such a name is refused, wherever it is reported.
QString not_utf8_reason();

// True when `bytes` decode to a text that encodes back to the very same bytes: the one test of
// whether a name the system gave can be held as text.
bool local_bytes_round_trip(const QByteArray& bytes);

// The text for `bytes` that came from the system (argv, readdir, a file URL): the decoded
// name when it encodes back to the same bytes, otherwise a refused path.
QString path_from_local_bytes(const QByteArray& bytes);

// A path that something (a file dialog) has decoded already: the path itself, unless a name
// on the way is spelled in its folder by bytes that decode to the same text but are not its
// encoding. Then the text may stand for either file, and the refused path of those bytes is
// given instead.
QString path_from_decoded_text(const QString& path);

// The local path of a file URL, read from the bytes its escapes spell, so that %FF is the
// byte 0xFF and not the U+FFFD of the URL's own decoding; empty for a URL that is no local file.
QString path_from_file_url(const QUrl& url);

bool is_refused_path(const QString& path);

// The path as a person reads it: for a refused path its bytes decoded, U+FFFD for each bad
// sequence; any other path unchanged. Also the text of an argument that is not a path.
QString shown_path(const QString& path);

// The bytes of the path: a refused path's own bytes, otherwise the encoded text.
QByteArray local_path_bytes(const QString& path);

// The program's arguments after the first `skip`, each through path_from_local_bytes. On
// Windows, where arguments come as UTF-16, the application's own list is taken as it is.
QStringList arguments_from_argv(int argc, char** argv, int skip);

enum class PathKind { Missing, Folder, File, Other };

// What the path names, symbolic links followed; a refused path is looked up by its bytes.
PathKind path_kind(const QString& path);
