#include "model/riff_info.h"

#include "model/audio_file.h"
#include "model/file_commit.h"
#include "model/held_read.h"
#include "model/save_check.h"
#include "model/save_lock.h"
#include "model/save_stream.h"
#include "model/tag_room.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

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

[[noreturn]] void fail(const QFileDevice& f, const QString& path, const QString& what) {
    throw std::runtime_error(
        QStringLiteral("%1 %2: %3").arg(what, path, f.errorString()).toStdString());
}

// TagLib ends its walk over a file's chunks at the first one whose name is not four
// printable ASCII bytes, so no chunk after such a one is ever read as the file's tag.
bool readable_chunk_name(const QByteArray& id) {
    if (id.size() != 4)
        return false;
    for (const char c : id)
        if (quint8(c) < 32 || quint8(c) > 127)
            return false;
    return true;
}

// Readers take the first ID3 chunk and pass over the others, and a save writes one: a later
// chunk that holds another tag would go with its frames, unseen. Copies of the first go.
void refuse_different_id3_chunks(SaveStream& stream, const RiffLayout& layout,
                                 const std::vector<size_t>& tag_chunks) {
    const RiffChunk& first = layout.chunks[tag_chunks.front()];
    const qint64 length = first.end - first.offset;
    for (size_t k = 1; k < tag_chunks.size(); ++k) {
        const RiffChunk& other = layout.chunks[tag_chunks[k]];
        bool same = other.size == first.size && other.end - other.offset == length;
        constexpr qint64 BLOCK = 1 << 20;
        for (qint64 at = 8; same && at < length; at += BLOCK) {
            const qint64 n = std::min(BLOCK, length - at);
            same = stream.read_original(first.offset + at, n) ==
                   stream.read_original(other.offset + at, n);
        }
        if (!same)
            throw AudioFileError(
                QStringLiteral("the file holds two different ID3 tags (chunks \"%1\" and \"%2\"); "
                               "readers show only the first, and a save would drop the other "
                               "with its frames; nothing was written")
                    .arg(QString::fromLatin1(first.id), QString::fromLatin1(other.id)));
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
    QFile own(path);
    ReadFile* held_file = HeldRead::file_for(path);
    QFile* held = held_file && held_file->is_open() ? &held_file->as_qfile() : nullptr;
    QFile& f = held ? *held : own;
    if (!held && !own.open(QIODevice::ReadOnly))
        fail(f, path, "cannot open");
    RiffLayout layout;
    layout.file_size = f.size();
    if (!f.seek(0))
        fail(f, path, "cannot seek in");
    const QByteArray head = f.read(12);
    if (head.size() < 12 || !head.startsWith("RIFF") || head.mid(8, 4) != "WAVE")
        return layout;
    layout.is_wave = true;
    for (qint64 pos = 12; pos + 8 <= layout.file_size;) {
        if (!f.seek(pos))
            fail(f, path, "cannot seek in");
        const QByteArray header = f.read(8);
        if (header.size() < 8)
            fail(f, path, "cannot read");
        RiffChunk c;
        c.id = header.left(4);
        c.size = le32(header.constData() + 4);
        c.offset = pos;
        c.end = std::min<qint64>(pos + 8 + qint64(c.size) + (c.size & 1), layout.file_size);
        if (c.id == QByteArray(4, '\0')) {
            layout.tail = pos;
            break;
        }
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
                         const std::vector<bool>& keep, const std::optional<QByteArray>& append,
                         std::optional<LoadedState>* written) {
    const qint64 tail_size = layout.has_tail() ? layout.file_size - layout.tail : 0;
    qint64 new_size = 12 + (append ? append->size() : 0) + tail_size;
    for (size_t i = 0; i < layout.chunks.size(); ++i)
        if (keep[i])
            new_size += layout.chunks[i].end - layout.chunks[i].offset;
    if (new_size - 8 > qint64(0xFFFFFFFFu))
        throw std::runtime_error("the new file would be larger than 4 GiB");

    SaveStream stream(path);
    if (!stream.isOpen())
        fail(stream.original_file(), path, "cannot open");
    if (stream.original_size() != layout.file_size)
        throw ChangedWhileSaving("the file changed while it was being saved");
    std::vector<SaveStream::Piece> pieces;
    pieces.push_back({-1, 0, "RIFF" + le32_bytes(quint32(new_size - 8)) + "WAVE"});
    // A chunk cut short by the end of the file would swallow anything placed after it, and
    // one with an unreadable name hides everything after it from TagLib: a new chunk goes in
    // front of the first such chunk that stays.
    size_t append_at = layout.chunks.size();
    for (size_t i = 0; i < layout.chunks.size() && append_at == layout.chunks.size(); ++i)
        if (keep[i] && (layout.chunks[i].truncated() || !readable_chunk_name(layout.chunks[i].id)))
            append_at = i;
    for (size_t i = 0; i < layout.chunks.size(); ++i) {
        if (append && i == append_at)
            pieces.push_back({-1, 0, *append});
        if (!keep[i])
            continue;
        const RiffChunk& c = layout.chunks[i];
        pieces.push_back({c.offset, c.end - c.offset, QByteArray()});
    }
    if (append && append_at == layout.chunks.size())
        pieces.push_back({-1, 0, *append});
    if (layout.has_tail())
        pieces.push_back({layout.tail, tail_size, QByteArray()});
    // Chunks that keep their offsets (INFO lists at the end going, say) are not copied:
    // the commit then writes the header and cuts the end.
    stream.rebuild(std::move(pieces));
    commit_checked(stream, AudioFormat::Wav, written);
}

void write_wav_id3_chunk(const QString& path, const QByteArray& tag,
                         std::optional<LoadedState>* written) {
    const RiffLayout layout = read_riff_layout(path);
    if (!layout.is_wave)
        throw std::runtime_error("not a RIFF/WAVE file");
    SaveStream stream(path);
    if (!stream.isOpen())
        fail(stream.original_file(), path, "cannot open");
    if (stream.original_size() != layout.file_size)
        throw ChangedWhileSaving("the file changed while it was being saved");

    // One tag chunk and no INFO list: a new tag that fits takes the old chunk's place,
    // padded to its size, wherever the chunk stands (at the end too, where shrinking would
    // be in place as well: keeping the size makes it one write, and leaves the room).
    std::vector<size_t> tag_chunks;
    bool info = false;
    for (size_t i = 0; i < layout.chunks.size(); ++i) {
        if (is_id3_chunk(layout.chunks[i].id))
            tag_chunks.push_back(i);
        info = info || layout.chunks[i].info_list;
    }
    if (tag_chunks.size() > 1)
        refuse_different_id3_chunks(stream, layout, tag_chunks);
    bool readable_before = true;
    for (size_t i = 0; !tag_chunks.empty() && i < tag_chunks.front(); ++i)
        readable_before = readable_before && readable_chunk_name(layout.chunks[i].id);
    if (!tag.isEmpty() && tag_chunks.size() == 1 && !info && readable_before) {
        const RiffChunk& c = layout.chunks[tag_chunks.front()];
        const QByteArray padded = pad_id3_tag(tag, c.size);
        if (!c.truncated() && padded.size() == qint64(c.size)) {
            stream.replace(c.offset, c.end - c.offset, make_riff_chunk("id3 ", padded));
            commit_checked(stream, AudioFormat::Wav, written);
            return;
        }
    }

    // A tag that did not fit gets room behind it, so that the next edit is written in place.
    const std::optional<QByteArray> chunk =
        tag.isEmpty() ? std::nullopt
                      : std::optional<QByteArray>(make_riff_chunk(
                            "id3 ", pad_id3_tag(tag, tag.size() + ROOM_AFTER_MOVE)));
    const auto goes = [](const RiffChunk& c) { return c.info_list || is_id3_chunk(c.id); };
    // The chunks that go may all sit at the end (as this program and TagLib leave them):
    // then only the tail of the file changes, written where the first of them begins.
    size_t tail = layout.chunks.size();
    while (tail > 0 && goes(layout.chunks[tail - 1]))
        --tail;
    bool in_place = true;
    for (size_t i = 0; i < tail; ++i)
        in_place = in_place && !goes(layout.chunks[i]) && readable_chunk_name(layout.chunks[i].id);
    if (tail == layout.chunks.size()) // nothing to replace: append, if the file ends cleanly
        in_place = in_place && tail > 0 && !layout.chunks.back().truncated() &&
                   layout.chunks.back().end == layout.file_size;
    in_place = in_place && !layout.has_tail(); // the tag goes before the tail, which stays
    if (in_place && tail > 0) {
        const qint64 at =
            tail < layout.chunks.size() ? layout.chunks[tail].offset : layout.file_size;
        const QByteArray body = chunk.value_or(QByteArray());
        const qint64 new_size = at + body.size();
        if (new_size - 8 > qint64(0xFFFFFFFFu))
            throw std::runtime_error("the new file would be larger than 4 GiB");
        stream.replace(at, stream.size() - at, body);
        stream.replace(4, 4, le32_bytes(quint32(new_size - 8)));
        commit_checked(stream, AudioFormat::Wav, written);
        return;
    }
    rewrite_riff(
        path, layout, [](const RiffChunk& c) { return !c.info_list && !is_id3_chunk(c.id); }, chunk,
        written);
}
