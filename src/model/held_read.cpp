/*
 * Opens a file once and lets later reads on the same thread share it. Each HeldRead that opens its
 * file puts itself on top of a thread-local chain linked through _outer; lookups walk that chain
 * from the innermost outwards, and the destructor takes the top off. Holds must therefore end in
 * the reverse order of their start.
 */
#include "model/held_read.h"

#include "model/file_stamp.h"

#ifndef _WIN32
#include "model/descriptor_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

ReadFile::~ReadFile() {
    close();
}

void ReadFile::close() {
#ifdef _WIN32
    _file.close();
#else
    // Closed before the descriptor it was made on; opened with DontCloseHandle, it leaves that
    // descriptor open, so the close below is still needed.
    _qfile.close();
    if (_fd >= 0)
        ::close(_fd);
    _fd = -1;
#endif
    _size = 0;
    _stamp = FileStamp{};
}

bool ReadFile::open(const QString& path, bool no_link) {
    close();
#ifdef _WIN32
    Q_UNUSED(no_link);
    _file.setFileName(path);
    if (!_file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return false;
    _size = _file.size();
    _stamp = stamp_of(QFile::encodeName(path));
    return true;
#else
    // O_NONBLOCK lets the open of a pipe return at once, so that the fstat below can turn it away.
    const int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | (no_link ? O_NOFOLLOW : 0);
    const int fd = ::open(QFile::encodeName(path).constData(), flags);
    if (fd < 0)
        return false;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return false;
    }
    _fd = fd;
    _size = qint64(st.st_size);
    _stamp = stamp_of(st);
    return true;
#endif
}

bool ReadFile::is_open() const {
#ifdef _WIN32
    return _file.isOpen();
#else
    return _fd >= 0;
#endif
}

qint64 ReadFile::read_at(qint64 at, char* data, qint64 length) {
#ifdef _WIN32
    return _file.seek(at) ? _file.read(data, length) : -1;
#else
    return read_all_at(_fd, data, length, at);
#endif
}

QFile& ReadFile::as_qfile() {
#ifdef _WIN32
    return _file;
#else
    if (_fd >= 0 && !_qfile.isOpen())
        _qfile.open(_fd, QIODevice::ReadOnly | QIODevice::Unbuffered, QFileDevice::DontCloseHandle);
    return _qfile;
#endif
}

namespace {
thread_local HeldRead* innermost = nullptr;
}

HeldRead::HeldRead(const QString& path) : _path(path), _outer(innermost) {
    // A link is opened a second time, following it: knowing the name is no link spares the
    // load a look at it before its journal check (journal_census.h).
    _plain = _file.open(path, true);
    // Not opened, the readers open their own and report what went wrong as they always do.
    if (_plain || _file.open(path))
        innermost = this;
}

HeldRead::~HeldRead() {
    if (innermost == this)
        innermost = _outer;
}

HeldRead* HeldRead::find(const QString& path) {
    // Paths are compared as text, so another spelling of the same file is not found.
    for (HeldRead* h = innermost; h; h = h->_outer)
        if (h->_path == path)
            return h;
    return nullptr;
}

ReadFile* HeldRead::file_for(const QString& path) {
    HeldRead* h = find(path);
    return h ? &h->_file : nullptr;
}

bool HeldRead::holds_plain_file(const QString& path) {
    const HeldRead* h = find(path);
    return h && h->_plain;
}

void HeldRead::reopen(const QString& path) {
    // The same ReadFile object is opened again, so pointers from file_for stay valid; _plain keeps
    // its first answer.
    if (HeldRead* h = find(path))
        h->_file.open(path);
}
