#include "model/mp4_fragments.h"

#include "model/save_stream.h"

#include <QByteArray>

namespace {

quint64 be(const QByteArray& b, int at, int width) {
    quint64 v = 0;
    for (int i = 0; i < width; ++i)
        v = (v << 8) | quint8(b[at + i]);
    return v;
}

struct Box {
    QByteArray type;
    qint64 body = 0; // offset of the content
    qint64 end = 0;
};

// The box at `at` inside [at, limit); none when its header does not fit or add up.
bool read_box(SaveStream& stream, qint64 at, qint64 limit, Box* box) {
    const QByteArray head = stream.read_original(at, 16);
    if (at + 8 > limit || head.size() < 8)
        return false;
    qint64 length = qint64(be(head, 0, 4));
    qint64 header = 8;
    if (length == 1) {
        if (head.size() < 16)
            return false;
        length = qint64(be(head, 8, 8));
        header = 16;
    } else if (length == 0) {
        length = limit - at;
    }
    if (length < header || length > limit - at)
        return false;
    *box = {head.mid(4, 4), at + header, at + length};
    return true;
}

} // namespace

bool is_fragmented_mp4(SaveStream& stream) {
    const qint64 size = stream.original_size();
    Box box;
    // Fragments follow the index they extend, and the index says so ("mvex"): the walk ends
    // at the first of either, and at the first box that does not add up.
    for (qint64 at = 0; read_box(stream, at, size, &box); at = box.end) {
        if (box.type == "moof" || box.type == "mfra")
            return true;
        if (box.type == "moov") {
            Box child;
            for (qint64 in = box.body; read_box(stream, in, box.end, &child); in = child.end)
                if (child.type == "mvex")
                    return true;
        }
    }
    return false;
}
