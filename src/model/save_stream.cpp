/*
 * Presents a file to TagLib as an editable stream while the disk copy stays as it is. Edits end in
 * replace, which cuts the piece list at both ends of the edited range and puts the new bytes
 * between. Reads walk that list: new bytes come from memory, original ranges go through
 * read_source and its cached windows. _size follows the new content and _original_size the file,
 * so offsets of one must not be used for the other. Of the calls here, readBlock, writeBlock and
 * seek move _pos; the rest take explicit offsets.
 */
#include "model/save_stream.h"

#include "model/write_journal.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#ifdef _WIN32
#include <QFileInfo>
#else
#include "model/descriptor_io.h"

#include <unistd.h>
#endif

namespace {
// As for loading (read_stream.cpp): the head of most files in one read.
constexpr qint64 WINDOW = 64 * 1024;
// Windows start on a multiple of this, so a later read slightly before the one that filled a
// window can still be answered from it.
constexpr qint64 ALIGN = 4096;

// `length` bytes at `at` of `file`, fewer at its end; -1 when the system refuses.
qint64 read_file_at(QFile& file, qint64 at, char* out, qint64 length) {
#ifdef _WIN32
    return file.seek(at) ? file.read(out, length) : -1;
#else
    return read_all_at(file.handle(), out, length, at);
#endif
}
} // namespace

// The lock is declared before the file and so is taken first; the rollback then runs under it,
// ahead of the open and the size.
SaveStream::SaveStream(const QString& path)
    : _lock(path), _path(path), _encoded_path(QFile::encodeName(path)), _file(path) {
    // A save killed half-way may have left the file torn: it is put back before anything
    // reads it, and nothing is saved over a file that could not be put back.
    if (QString problem; !roll_back_interrupted_write(path, &problem))
        throw std::runtime_error(problem.toStdString());
    // A file that does not open leaves a closed, empty stream and no exception, so callers must
    // ask isOpen() before they use it.
    if (!_file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return;
#ifdef _WIN32
    _writable = QFileInfo(path).isWritable();
#else
    // The question QFileInfo asks, without the stat it makes first: every save asks it.
    _writable = ::access(_encoded_path.constData(), W_OK) == 0;
#endif
    _original_size = _size = _file.size();
    if (_size > 0)
        _pieces.push_back(Piece{0, _size, QByteArray()});
}

TagLib::FileName SaveStream::name() const {
#ifdef _WIN32
    return reinterpret_cast<const wchar_t*>(_path.utf16());
#else
    // The pointer leads into a member, so it stays good as long as the stream lives.
    return _encoded_path.constData();
#endif
}

// Makes a piece boundary at `offset` and gives the index that starts there. With one original
// piece of 100 bytes, split_at(40) leaves 0-39 in piece 0 and 40-99 in piece 1, and returns 1. An
// offset already on a boundary cuts nothing, so no empty piece appears, and one at or past the end
// gives the list's size, where an insert appends.
size_t SaveStream::split_at(qint64 offset) {
    qint64 at = 0;
    for (size_t i = 0; i < _pieces.size(); ++i) {
        Piece& p = _pieces[i];
        if (offset == at)
            return i;
        if (offset < at + p.length) {
            const qint64 head = offset - at;
            Piece tail;
            tail.length = p.length - head;
            if (p.original()) {
                tail.source = p.source + head;
            } else {
                tail.bytes = p.bytes.mid(int(head));
                p.bytes.truncate(int(head));
            }
            // Shortened before the insert, because inserting into the vector can move its elements
            // and leave `p` dangling.
            p.length = head;
            _pieces.insert(_pieces.begin() + std::ptrdiff_t(i) + 1, tail);
            return i + 1;
        }
        at += p.length;
    }
    return _pieces.size();
}

void SaveStream::replace(qint64 at, qint64 length, const QByteArray& bytes) {
    at = std::max<qint64>(at, 0);
    // TagLib rewrites some tables one entry at a time: an overwrite inside new bytes is a
    // copy, not a new piece.
    if (length == bytes.size() && length > 0 && at + length <= _size) {
        qint64 start = 0;
        for (Piece& p : _pieces) {
            if (at < start + p.length) {
                // The whole range must lie in this one new piece. Length and layout then stay the
                // same, so neither _size nor the list needs an update.
                if (!p.original() && at + length <= start + p.length) {
                    std::memcpy(p.bytes.data() + (at - start), bytes.constData(), size_t(length));
                    return;
                }
                break;
            }
            start += p.length;
        }
    }
    if (at > _size) { // a write past the end: the gap reads as zeros
        _pieces.push_back(Piece{-1, at - _size, QByteArray(int(at - _size), '\0')});
        // With the gap counted in _size, the clamp below makes `length` 0 and the bytes are simply
        // appended.
        _size = at;
    }
    length = std::clamp<qint64>(length, 0, _size - at);
    // The order matters: the second cut lies at or after the first, so it cannot shift `first`.
    // Replacing 4 bytes at 10 in a 100-byte file with 6 cuts at 10 and 14, drops the piece
    // between, inserts the new one and leaves _size at 102.
    const size_t first = split_at(at);
    const size_t last = split_at(at + length);
    _pieces.erase(_pieces.begin() + std::ptrdiff_t(first), _pieces.begin() + std::ptrdiff_t(last));
    if (!bytes.isEmpty())
        _pieces.insert(_pieces.begin() + std::ptrdiff_t(first), Piece{-1, bytes.size(), bytes});
    _size += bytes.size() - length;
    // New bytes next to new bytes become one piece, so the list stays as short as the edits.
    for (size_t i = 1; i < _pieces.size();) {
        // After a join `i` stays put, so the grown piece is compared with its next neighbour too.
        Piece& prev = _pieces[i - 1];
        const Piece& cur = _pieces[i];
        if (!prev.original() && !cur.original()) {
            prev.bytes += cur.bytes;
            prev.length += cur.length;
            _pieces.erase(_pieces.begin() + std::ptrdiff_t(i));
        } else if (prev.original() && cur.original() && prev.source + prev.length == cur.source) {
            // Ranges that follow each other on disk are joined again. Bytes inserted and then
            // removed thus leave the single original piece that changed() looks for.
            prev.length += cur.length;
            _pieces.erase(_pieces.begin() + std::ptrdiff_t(i));
        } else {
            ++i;
        }
    }
}

void SaveStream::rebuild(std::vector<Piece> pieces) {
    _pieces.clear();
    _size = 0;
    for (Piece& p : pieces) {
        // A new piece takes its length from its bytes, so the caller need not fill it in; for an
        // original range the given length counts.
        if (!p.original())
            p.length = p.bytes.size();
        if (p.length <= 0)
            continue;
        _size += p.length;
        _pieces.push_back(std::move(p));
    }
    replace(0, 0, QByteArray()); // joins neighbours
}

qint64 SaveStream::read_source(qint64 at, char* out, qint64 length) {
    if (length <= 0 || !_file.isOpen())
        return 0;
    // A window answers only when it holds the whole range; a read that straddles its end loads
    // another one.
    for (Window& w : _windows)
        if (w.start >= 0 && w.start <= at && at + length <= w.start + w.bytes.size()) {
            w.used = ++_clock;
            std::memcpy(out, w.bytes.constData() + (at - w.start), size_t(length));
            return length;
        }
    if (length > WINDOW) // a picture or a whole tag: read once, straight into the result
        return read_file_at(_file, at, out, length);
    Window& slot =
        *std::min_element(_windows.begin(), _windows.end(),
                          [](const Window& a, const Window& b) { return a.used < b.used; });
    // A read of 65536 bytes at 5000 starts its window at 4096, so the span must grow to 904 +
    // 65536 bytes to cover it. Near the end of the file the span is cut to what is left.
    slot.start = at - at % ALIGN;
    const qint64 span =
        std::min(std::max(WINDOW, at - slot.start + length), _original_size - slot.start);
    slot.bytes.resize(int(std::max<qint64>(span, 0)));
    const qint64 got = read_file_at(_file, slot.start, slot.bytes.data(), slot.bytes.size());
    if (got < 0) {
        // The old bytes of this slot are already overwritten, so it is marked empty and later
        // reads cannot match it.
        slot.start = -1;
        slot.bytes.resize(0);
        return -1;
    }
    // Cut to what really arrived, so that a later hit cannot return bytes that were not read.
    slot.bytes.resize(int(got));
    slot.used = ++_clock;
    // A file that shrank since it was opened gives what is there.
    const qint64 n = std::clamp<qint64>(got - (at - slot.start), 0, length);
    std::memcpy(out, slot.bytes.constData() + (at - slot.start), size_t(n));
    return n;
}

// Offsets here are those of the disk file, whatever edits are pending. A range past the end is
// shortened, and a refused read gives an empty array.
QByteArray SaveStream::read_original(qint64 at, qint64 length) {
    length = std::clamp<qint64>(length, 0, std::max<qint64>(_original_size - at, 0));
    if (length == 0 || at < 0)
        return QByteArray();
    QByteArray out(int(length), Qt::Uninitialized);
    const qint64 got = read_source(at, out.data(), length);
    out.resize(int(std::max<qint64>(got, 0)));
    return out;
}

qint64 SaveStream::read_into(qint64 at, char* out, qint64 length) {
    length = std::clamp<qint64>(length, 0, std::max<qint64>(_size - at, 0));
    qint64 done = 0;
    qint64 start = 0;
    for (const Piece& p : _pieces) {
        if (done >= length)
            break;
        const qint64 end = start + p.length;
        if (end > at) {
            // In the first piece reached this is the distance from its start to `at`; in the
            // pieces after it, 0.
            const qint64 from = std::max(at, start) - start;
            const qint64 n = std::min(p.length - from, length - done);
            if (p.original()) {
                const qint64 got = read_source(p.source + from, out + done, n);
                done += std::max<qint64>(got, 0);
                if (got < n) // the file shrank under us: report what there is
                    break;
            } else {
                std::memcpy(out + done, p.bytes.constData() + from, size_t(n));
                done += n;
            }
        }
        start = end;
    }
    return done;
}

QByteArray SaveStream::read_at(qint64 at, qint64 length) {
    length = std::clamp<qint64>(length, 0, std::max<qint64>(_size - at, 0));
    QByteArray out(int(length), Qt::Uninitialized);
    out.resize(int(read_into(at, out.data(), length)));
    return out;
}

TagLib::ByteVector SaveStream::readBlock(unsigned long length) {
    const qint64 n = std::clamp<qint64>(qint64(length), 0, std::max<qint64>(_size - _pos, 0));
    // Most reads fall inside one piece of new bytes: copied once, not cleared first.
    qint64 start = 0;
    for (const Piece& p : _pieces) {
        if (_pos < start + p.length) {
            if (!p.original() && _pos + n <= start + p.length) {
                TagLib::ByteVector data(p.bytes.constData() + (_pos - start), unsigned(n));
                _pos += n;
                return data;
            }
            break;
        }
        start += p.length;
    }
    // Reached when the range spans pieces, touches the original file or starts at the end, where
    // `n` is 0 and the result is empty.
    TagLib::ByteVector data(unsigned(n), '\0');
    const qint64 got = read_into(_pos, data.data(), n);
    if (got < n)
        data.resize(unsigned(got));
    _pos += got;
    return data;
}

// Overwrites from the current position; what reaches past the end makes the content longer.
void SaveStream::writeBlock(const TagLib::ByteVector& data) {
    const QByteArray bytes(data.data(), int(data.size()));
    replace(_pos, bytes.size(), bytes);
    _pos += bytes.size();
}

void SaveStream::insert(const TagLib::ByteVector& data, unsigned long start,
                        unsigned long replace_length) {
    replace(qint64(start), qint64(replace_length), QByteArray(data.data(), int(data.size())));
}

void SaveStream::removeBlock(unsigned long start, unsigned long length) {
    replace(qint64(start), qint64(length), QByteArray());
}

void SaveStream::seek(long offset, Position p) {
    qint64 base = 0;
    if (p == Current)
        base = _pos;
    else if (p == End)
        base = _size;
    // Stops at the start but not at the end: a read from past the end gives nothing, and a write
    // there fills the gap with zeros.
    _pos = std::max<qint64>(base + offset, 0);
}

void SaveStream::truncate(long length) {
    if (length < _size)
        replace(length, _size - length, QByteArray());
    else if (length > _size)
        replace(_size, 0, QByteArray(int(length - _size), '\0'));
}

bool SaveStream::changed() const {
    if (_size != _original_size)
        return true;
    if (_size == 0)
        return false;
    // Compares layout, not bytes: an overwrite with the same values still counts as a change.
    return !(_pieces.size() == 1 && _pieces.front().source == 0);
}

// An insert of 5 bytes at 10 puts source 10 at offset 15, so this gives true. A same-length
// overwrite or a cut at the end leaves each remaining range at its own offset and gives false.
bool SaveStream::moves_original() const {
    qint64 at = 0;
    for (const Piece& p : _pieces) {
        if (p.original() && p.source != at)
            return true;
        at += p.length;
    }
    return false;
}
