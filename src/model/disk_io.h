#pragma once

// The calls by which a save's bytes reach the disk and become durable there, in one place so
// that a test can stand between them and the disk: record which writes were synced before a
// simulated power cut, or fail one of them. The program itself always uses the system's.

#include <QByteArray>
#include <QtGlobal>

class DiskIo {
public:
    virtual ~DiskIo() = default;
    // Every byte at `offset`, through short writes; false with errno set.
    virtual bool write(int fd, const char* data, qint64 length, qint64 offset);
    virtual bool truncate(int fd, qint64 length);
    virtual bool sync_data(int fd); // the file's bytes and size (fdatasync)
    virtual bool sync_file(int fd); // and everything else about it (fsync)
    virtual bool sync_fs(int fd);   // every file of the file system `fd` lies on (syncfs)
    virtual bool remove(const char* path);
    // A commit is about to compare the file `real` with what its save read.
    virtual void committing(const QByteArray& real);
};

DiskIo& disk_io();
// For tests: `io` stands in for the system until set back to nullptr.
void set_disk_io(DiskIo* io);
