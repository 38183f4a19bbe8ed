#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

// Damaged copies of good audio files, for checking that loading never crashes or hangs and
// always gives a reason. The same seed and input give the same copies on every machine.
namespace corrupt {

struct Sample {
    QString name; // file name to write it under, ending in the source's extension
    QByteArray bytes;
};

// The positions of the length fields and element boundaries of a file, found by walking its
// structure as far as it makes sense (ID3v2 tag and frames, RIFF chunks, FLAC metadata
// blocks, MP4 boxes). Exposed for the tests of the generator itself.
struct SizeField {
    qint64 at = 0; // offset of the field
    int width = 4; // bytes
    bool big_endian = true;
    bool synchsafe = false; // ID3v2: seven bits per byte
    qint64 element = 0;     // offset of the element the size belongs to
    qint64 header = 8;      // bytes of that element's header
};
struct Layout {
    std::vector<SizeField> sizes;
    std::vector<qint64> boundaries; // element starts and ends, sorted, unique
    std::vector<std::pair<qint64, qint64>> header_regions; // [begin, end): headers and tags
};
Layout layout_of(const QByteArray& bytes, const QString& extension);

// Every damaged copy of one file: cuts at every element boundary (and one byte either side)
// and at `random_cuts` random points, `flips` copies with bytes flipped in headers and tag
// regions, each length field set past the end, to zero, to its own header and to all ones,
// and the empty file. Names are "<stem>.<kind>.<n>.<ext>".
std::vector<Sample> damaged_copies(const QString& stem, const QString& extension,
                                   const QByteArray& bytes, quint32 seed, int random_cuts,
                                   int flips);

} // namespace corrupt
