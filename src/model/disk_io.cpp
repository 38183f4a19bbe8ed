/*
 * Passes a save's disk calls to the system unless set_disk_io has put another object in their
 * place. The choice is made anew on each disk_io() call, so code that holds on to the reference,
 * as CommitGroup::run does, keeps one object throughout.
 */
#include "model/disk_io.h"

#include <atomic>

#ifndef _WIN32
#include "model/descriptor_io.h"

#include <unistd.h>
#endif

namespace {
// Not owned: the object must outlive its use here.
std::atomic<DiskIo*> standing_in{nullptr};
} // namespace

#ifndef _WIN32

bool DiskIo::write(int fd, const char* data, qint64 length, qint64 offset) {
    return write_all(fd, data, length, offset);
}

bool DiskIo::truncate(int fd, qint64 length) {
    return ::ftruncate(fd, off_t(length)) == 0;
}

bool DiskIo::sync_data(int fd) {
    return ::fdatasync(fd) == 0;
}

bool DiskIo::sync_file(int fd) {
    return ::fsync(fd) == 0;
}

bool DiskIo::sync_fs(int fd) {
    return ::syncfs(fd) == 0;
}

bool DiskIo::remove(const char* path) {
    return ::unlink(path) == 0;
}

#else

// There every save goes through a new file (file_commit.cpp).
bool DiskIo::write(int, const char*, qint64, qint64) {
    return false;
}
bool DiskIo::truncate(int, qint64) {
    return false;
}
bool DiskIo::sync_data(int) {
    return true;
}
bool DiskIo::sync_file(int) {
    return true;
}
bool DiskIo::sync_fs(int) {
    return true;
}
bool DiskIo::remove(const char*) {
    return false;
}

#endif

// Empty hook: commit_save calls it just before stamping the file, so an override that alters the
// file there provokes ChangedWhileSaving.
void DiskIo::committing(const QByteArray&) {}

DiskIo& disk_io() {
    static DiskIo system;
    DiskIo* io = standing_in.load();
    return io ? *io : system;
}

void set_disk_io(DiskIo* io) {
    standing_in = io;
}
