#include "model/taglib_guard.h"

#include "model/save_stream.h"

#include <QtEndian>

namespace {

// The atoms TagLib descends into, and how many bytes of their own data come before the
// children.
int container_skip(const QByteArray& name) {
    static const char* const plain[] = {"moov", "udta", "mdia", "ilst", "stbl",
                                        "minf", "moof", "traf", "trak"};
    for (const char* c : plain)
        if (name == c)
            return 0;
    if (name == "meta")
        return 4;
    if (name == "stsd")
        return 8;
    return -1;
}

QString printable(const QByteArray& name) {
    QString out;
    for (const char c : name)
        out += quint8(c) >= 32 && quint8(c) < 127 ? QChar(c) : QChar(0xFFFD);
    return out;
}

class AtomWalk {
public:
    explicit AtomWalk(SaveStream& stream) : _stream(stream), _size(stream.original_size()) {}

    // Walks [from, to) as TagLib does; answers the first damaged table found.
    QString walk(qint64 from, qint64 to, int depth) {
        // Deeper nesting than any real file has; TagLib's own walk is not bounded.
        if (depth > 64)
            return QString();
        for (qint64 pos = from; pos + 8 <= to;) {
            const QByteArray header = read(pos, 16);
            if (header.size() < 8)
                return QString();
            qint64 length = qFromBigEndian<quint32>(header.constData());
            int header_size = 8;
            if (length == 1) {
                if (header.size() < 16)
                    return QString();
                length = qFromBigEndian<qint64>(header.constData() + 8);
                header_size = 16;
            } else if (length == 0) {
                length = _size - pos;
            }
            if (length < header_size)
                return QString(); // TagLib stops reading here too
            const QByteArray name = header.mid(4, 4);
            // TagLib writes the new tags over the old ones and corrects the sizes of the
            // atoms around them by the difference, so sizes that do not nest leave a file
            // it can no longer read.
            if (depth > 0 && length > to - pos)
                return QStringLiteral("the atom \"%1\" runs past the end of the atom that "
                                      "holds it, so writing the tags would leave a file that "
                                      "no longer loads")
                    .arg(printable(name));
            // TagLib reads past a container too short for the bytes before its children, and
            // then takes whatever follows for the next atom.
            const int skip = container_skip(name);
            if (skip > 0 && length < header_size + skip)
                return QStringLiteral("the atom \"%1\" is too short to hold its own header, so "
                                      "writing the tags would leave a file that no longer loads")
                    .arg(printable(name));
            const qint64 end = std::min(to, pos + std::min(length, _size - pos));
            if (QString problem = check_table(name, pos, end); !problem.isEmpty())
                return problem;
            if (skip >= 0)
                if (QString problem = walk(pos + header_size + skip, end, depth + 1);
                    !problem.isEmpty())
                    return problem;
            if (length >= to - pos) // also keeps a 64-bit size from overflowing pos
                break;
            pos += length;
        }
        return QString();
    }

private:
    // From the windows the save reads the file through: the walk's many small reads cost no
    // system call of their own.
    QByteArray read(qint64 at, qint64 n) { return _stream.read_original(at, n); }

    QString check_table(const QByteArray& name, qint64 pos, qint64 end) {
        const qint64 bytes = end - pos;
        if (name == "stco" || name == "co64") {
            const QByteArray head = read(pos, 16);
            const qint64 count =
                head.size() == 16 ? qFromBigEndian<quint32>(head.constData() + 12) : 0;
            const qint64 entry = name == "stco" ? 4 : 8;
            if (bytes < 16 || 16 + count * entry > bytes)
                return QStringLiteral(
                           "its chunk offset table (%1) lists more entries than it holds, so "
                           "writing the tags would overwrite the data after it")
                    .arg(printable(name));
        } else if (name == "tfhd") {
            const QByteArray head = read(pos, 12);
            const bool base_offset = head.size() == 12 && (quint8(head[11]) & 1);
            if (base_offset && bytes < 24)
                return QStringLiteral("a track fragment header (tfhd) is too short for the "
                                      "offset it declares, so writing the tags would overwrite "
                                      "the data after it");
        }
        return QString();
    }

    SaveStream& _stream;
    qint64 _size;
};

} // namespace

QString taglib_save_hazard(SaveStream& stream, AudioFormat format) {
    if (format != AudioFormat::M4a || !stream.isOpen())
        return QString(); // the save itself names what is wrong with opening it
    const QString problem = AtomWalk(stream).walk(0, stream.original_size(), 0);
    return problem.isEmpty() ? problem : QStringLiteral("the file is damaged: %1").arg(problem);
}
