#pragma once

#include <QJsonObject>
#include <QString>

// Independent readers for files the program wrote: the reference FLAC tools and mutagen.
// `make test` installs them; a test that needs one fails (never skips) when it is missing,
// so a machine without them cannot pass by saying nothing.
namespace external {

struct Result {
    int exit_code = -1; // -1: the program could not be started
    QString output;     // standard output and standard error together
};

// `flac -t -s FILE`: decodes every frame and checks the metadata chain.
Result flac_test(const QString& path);
// `metaflac --list FILE`.
Result metaflac_list(const QString& path);
// mutagen's view of a file (Debian's python3-mutagen, run by /usr/bin/python3 whatever else is
// first on PATH): {"tags": {key: [values...]}, "pictures": n, "error": text}.
// Keys are mutagen's own (Vorbis field names, ID3 frame IDs, MP4 atom names); values keep
// every character, NUL and byte-order mark included.
QJsonObject mutagen_read(const QString& path);
// The ID3v2 frames of an MP3 or WAV file as they are stored, without mutagen's translation of
// ID3v2.3 frames to ID3v2.4 ones (TYER, TDAT and TIME stay themselves): {frame id: [texts]}.
QJsonObject mutagen_raw_id3(const QString& path);
// Another program's write: mutagen sets the tag `key` (an ID3v2 frame ID, a Vorbis field
// name, an MP4 atom name, with "trkn"/"disk" given as "n/total") to `values`, keeping the
// ID3v2 version the file has. True when mutagen says it saved.
bool mutagen_write(const QString& path, const QString& key, const QStringList& values);

} // namespace external
