#include "model/riff_info.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <stdexcept>

namespace {

quint32 le32(const char* p) {
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    return quint32(u[0]) | quint32(u[1]) << 8 | quint32(u[2]) << 16 | quint32(u[3]) << 24;
}

QByteArray le32_bytes(quint32 v) {
    QByteArray b(4, '\0');
    for (int i = 0; i < 4; ++i)
        b[i] = char((v >> (8 * i)) & 0xFF);
    return b;
}

[[noreturn]] void fail(const QFileDevice& f, const QString& what) {
    throw std::runtime_error(
        QStringLiteral("%1 %2: %3").arg(what, f.fileName(), f.errorString()).toStdString());
}

// A write that stops short (a full disk, a file-size limit) comes back with what it managed
// and no error; asking for the rest then fails with the system's reason. The device is
// opened unbuffered, so that reason arrives here and not in a close that nobody checks.
void write_all(QFileDevice& to, const QByteArray& data) {
    for (qint64 done = 0; done < data.size();) {
        const qint64 n = to.write(data.constData() + done, data.size() - done);
        if (n <= 0)
            fail(to, "cannot write");
        done += n;
    }
}

void copy_range(QFile& from, qint64 start, qint64 end, QFileDevice& to) {
    if (!from.seek(start))
        fail(from, "cannot seek in");
    QByteArray buffer;
    for (qint64 left = end - start; left > 0;) {
        buffer = from.read(std::min<qint64>(left, 1 << 20));
        if (buffer.isEmpty())
            fail(from, "cannot read");
        write_all(to, buffer);
        left -= buffer.size();
    }
}

} // namespace

bool RiffLayout::has_info() const {
    for (const auto& c : chunks)
        if (c.info_list)
            return true;
    return false;
}

bool is_id3_chunk(const QByteArray& id) {
    return id == "id3 " || id == "ID3 ";
}

RiffLayout read_riff_layout(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        fail(f, "cannot open");
    RiffLayout layout;
    layout.file_size = f.size();
    const QByteArray head = f.read(12);
    if (head.size() < 12 || !head.startsWith("RIFF") || head.mid(8, 4) != "WAVE")
        return layout;
    layout.is_wave = true;
    for (qint64 pos = 12; pos + 8 <= layout.file_size;) {
        if (!f.seek(pos))
            fail(f, "cannot seek in");
        const QByteArray header = f.read(8);
        if (header.size() < 8)
            fail(f, "cannot read");
        RiffChunk c;
        c.id = header.left(4);
        c.size = le32(header.constData() + 4);
        c.offset = pos;
        c.end = std::min<qint64>(pos + 8 + qint64(c.size) + (c.size & 1), layout.file_size);
        c.info_list = c.id == "LIST" && pos + 12 <= c.end && f.read(4) == "INFO";
        layout.chunks.push_back(c);
        pos = c.end;
    }
    return layout;
}

QByteArray make_riff_chunk(const QByteArray& id, const QByteArray& data) {
    QByteArray chunk = id + le32_bytes(quint32(data.size())) + data;
    if (data.size() & 1)
        chunk.append('\0');
    return chunk;
}

void rewrite_riff_chunks(const QString& path, const RiffLayout& layout,
                         const std::vector<bool>& keep, const std::optional<QByteArray>& append) {
    qint64 new_size = 12 + (append ? append->size() : 0);
    for (size_t i = 0; i < layout.chunks.size(); ++i)
        if (keep[i])
            new_size += layout.chunks[i].end - layout.chunks[i].offset;
    if (new_size - 8 > qint64(0xFFFFFFFFu))
        throw std::runtime_error("the new file would be larger than 4 GiB");

    QFile in(path);
    if (!in.open(QIODevice::ReadOnly))
        fail(in, "cannot open");
    // QSaveFile writes beside the original and renames over it, so an interrupted write
    // leaves the old file; it also keeps the original's permissions.
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        fail(out, "cannot write");
    write_all(out, "RIFF" + le32_bytes(quint32(new_size - 8)) + "WAVE");
    // A chunk cut short by the end of the file would swallow anything placed after it,
    // so a new chunk goes in front of such a last chunk.
    const bool last_cut = !layout.chunks.empty() && keep.back() && layout.chunks.back().truncated();
    for (size_t i = 0; i < layout.chunks.size(); ++i) {
        if (!keep[i])
            continue;
        if (append && last_cut && i + 1 == layout.chunks.size())
            write_all(out, *append);
        copy_range(in, layout.chunks[i].offset, layout.chunks[i].end, out);
    }
    if (append && !last_cut)
        write_all(out, *append);
    if (!out.commit())
        fail(out, "cannot write");
}

void write_wav_id3_chunk(const QString& path, const QByteArray& tag) {
    const RiffLayout layout = read_riff_layout(path);
    if (!layout.is_wave)
        throw std::runtime_error("not a RIFF/WAVE file");
    const std::optional<QByteArray> chunk =
        tag.isEmpty() ? std::nullopt : std::optional<QByteArray>(make_riff_chunk("id3 ", tag));

    const auto goes = [](const RiffChunk& c) { return c.info_list || is_id3_chunk(c.id); };
    // The chunks that go may all sit at the end (as this program and TagLib leave them):
    // then only the tail of the file changes, written where the first of them begins.
    size_t tail = layout.chunks.size();
    while (tail > 0 && goes(layout.chunks[tail - 1]))
        --tail;
    bool in_place = true;
    for (size_t i = 0; i < tail; ++i)
        in_place = in_place && !goes(layout.chunks[i]);
    if (tail == layout.chunks.size()) // nothing to replace: append, if the file ends cleanly
        in_place = in_place && tail > 0 && !layout.chunks.back().truncated() &&
                   layout.chunks.back().end == layout.file_size;
    if (in_place && tail > 0) {
        const qint64 at =
            tail < layout.chunks.size() ? layout.chunks[tail].offset : layout.file_size;
        const QByteArray body = chunk.value_or(QByteArray());
        const qint64 new_size = at + body.size();
        if (new_size - 8 > qint64(0xFFFFFFFFu))
            throw std::runtime_error("the new file would be larger than 4 GiB");
        QFile f(path);
        if (!f.open(QIODevice::ReadWrite | QIODevice::Unbuffered) || !f.seek(at))
            fail(f, "cannot write");
        write_all(f, body);
        if (!f.resize(new_size) || !f.seek(4))
            fail(f, "cannot write");
        write_all(f, le32_bytes(quint32(new_size - 8)));
        return;
    }
    rewrite_riff(
        path, layout, [](const RiffChunk& c) { return !c.info_list && !is_id3_chunk(c.id); },
        chunk);
}
