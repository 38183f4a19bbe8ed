#pragma once

// A POSIX file descriptor that closes itself, and a positioned write that finishes or says
// it could not, for the few places that work below QFile (saves, their journal, image reads).

#include <QtGlobal>

#include <cerrno>
#include <unistd.h>

class Descriptor {
public:
    explicit Descriptor(int fd = -1) : _fd(fd) {}
    ~Descriptor() {
        if (_fd >= 0)
            ::close(_fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return _fd; }
    int close() { // the error of close counts: some file systems report write errors there
        const int fd = _fd;
        _fd = -1;
        return fd >= 0 ? ::close(fd) : 0;
    }

private:
    int _fd;
};

// Writes all `length` bytes at `offset`, through interruptions and short writes; false with
// errno set when the system refuses.
inline bool write_all(int fd, const char* data, qint64 length, qint64 offset) {
    while (length > 0) {
        const ssize_t n = ::pwrite(fd, data, size_t(length), off_t(offset));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        length -= n;
        offset += n;
    }
    return true;
}

// Reads `length` bytes at `offset` into `data`, through interruptions and short reads: how
// many there were (fewer at the end of the file), or -1 with errno set when the system
// refuses before the first byte.
inline qint64 read_all_at(int fd, char* data, qint64 length, qint64 offset) {
    qint64 done = 0;
    while (done < length) {
        const ssize_t n = ::pread(fd, data + done, size_t(length - done), off_t(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return done > 0 ? done : -1;
        if (n == 0)
            break;
        done += n;
    }
    return done;
}
