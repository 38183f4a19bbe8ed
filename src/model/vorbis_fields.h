#pragma once

// The Vorbis comment of a FLAC file as its bytes hold it. TagLib keeps a value only up to its
// first NUL, drops a field whose text is not valid UTF-8 and renders every field again on
// save; here every field a save does not change keeps its bytes, order and name as they were.

#include <QByteArray>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

class SaveStream;
namespace TagLib {
class IOStream;
}

struct VorbisComment {
    QByteArray vendor;
    std::vector<QByteArray> fields; // each "NAME=value", as stored
};

// Empty on a body whose lengths do not add up.
std::optional<VorbisComment> parse_vorbis_comment(const QByteArray& body);
// The body of a FLAC VORBIS_COMMENT block (no framing bit).
QByteArray render_vorbis_comment(const VorbisComment& comment);

// The field's name (lower case) and its value, decoded with its full length: a NUL and a
// leading U+FEFF stay. Empty name for a field the format does not allow.
std::pair<QString, QString> vorbis_field(const QByteArray& field);

// key -> value, "" removing every field of that name; a new value takes the place of the
// first old one and the others go, so the field keeps its place among the rest.
void apply_vorbis_changes(VorbisComment& comment,
                          const std::vector<std::pair<QString, QString>>& changes);

// The first VORBIS_COMMENT block of a FLAC stream, as the file holds it; empty when there is
// none or its lengths do not add up.
std::optional<VorbisComment> read_flac_vorbis_comment(TagLib::IOStream& s);

// Puts `body` in place of the first VORBIS_COMMENT block of the new content, taking any growth
// out of a padding block at the end; false when there is no such block or `body` cannot fit.
bool replace_flac_vorbis_comment(SaveStream& s, const QByteArray& body);
