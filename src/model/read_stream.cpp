#include "model/read_stream.h"

#include <algorithm>

namespace {
// Big enough to hold the whole head of most files (tags, first audio frames) in one read,
// small enough that the few windows a file needs cost nothing next to the page cache.
constexpr qint64 WINDOW = 64 * 1024;
constexpr qint64 ALIGN = 4096;

// Window buffers kept from one file to the next on each thread: allocating and freeing blocks
// this big for every file of a list makes the allocator tidy up its free lists each time.
struct SpareBuffers {
    std::array<QByteArray, 4> buffers;
    bool lent = false;
};
thread_local SpareBuffers spare;
} // namespace

ReadStream::ReadStream(const QString& path) : file(nullptr), path(path) {
#ifndef _WIN32
    encoded_name = QFile::encodeName(path);
#endif
    if (!spare.lent) {
        spare.lent = borrowed = true;
        for (size_t i = 0; i < windows.size(); ++i)
            windows[i].bytes.swap(spare.buffers[i]);
    }
    file = HeldRead::file_for(path);
    if (!file || !file->is_open()) {
        file = &own;
        own.open(path);
    }
    size = file->size();
}

ReadStream::~ReadStream() {
    if (!borrowed)
        return;
    for (size_t i = 0; i < windows.size(); ++i)
        windows[i].bytes.swap(spare.buffers[i]);
    spare.lent = false;
}

TagLib::FileName ReadStream::name() const {
#ifdef _WIN32
    return TagLib::FileName(reinterpret_cast<const wchar_t*>(path.utf16()));
#else
    return encoded_name.constData();
#endif
}

const ReadStream::Window* ReadStream::window_for(qint64 at, qint64 length) {
    for (Window& w : windows)
        if (w.start >= 0 && w.start <= at && at + length <= w.start + w.bytes.size()) {
            w.used = ++clock;
            return &w;
        }
    if (length > WINDOW)
        return nullptr; // a picture or a whole tag: read once, straight into the result
    Window& slot =
        *std::min_element(windows.begin(), windows.end(),
                          [](const Window& a, const Window& b) { return a.used < b.used; });
    slot.start = at - at % ALIGN;
    const qint64 span = std::min(std::max(WINDOW, at - slot.start + length), size - slot.start);
    slot.bytes.resize(int(span)); // keeps the block it has when that is big enough
    const qint64 got = file->read_at(slot.start, slot.bytes.data(), span);
    if (got < 0) {
        slot.start = -1;
        slot.bytes.resize(0);
        return nullptr;
    }
    slot.bytes.resize(int(got));
    slot.used = ++clock;
    return &slot;
}

TagLib::ByteVector ReadStream::readBlock(unsigned long length) {
    if (!file->is_open() || length == 0 || position >= size)
        return TagLib::ByteVector();
    const qint64 wanted = std::min<qint64>(qint64(length), size - position);
    if (const Window* w = window_for(position, wanted)) {
        // A file that shrank since it was opened gives what is there.
        const qint64 from = position - w->start;
        const qint64 got = std::max<qint64>(0, std::min<qint64>(wanted, w->bytes.size() - from));
        position += long(got);
        return TagLib::ByteVector(w->bytes.constData() + from, unsigned(got));
    }
    TagLib::ByteVector bytes(unsigned(wanted), '\0');
    const qint64 got = file->read_at(position, bytes.data(), wanted);
    if (got <= 0)
        return TagLib::ByteVector();
    bytes.resize(unsigned(got));
    position += long(got);
    return bytes;
}

void ReadStream::seek(long offset, Position p) {
    long target = offset;
    if (p == Current)
        target = position + offset;
    else if (p == End)
        target = long(size) + offset;
    if (target >= 0)
        position = target;
}
