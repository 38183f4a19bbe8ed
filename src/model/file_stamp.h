#pragma once

// What a file is and how it last changed, as the system says: enough to tell that another
// program wrote it between two moments, even with a same-size rewrite inside one second
// (the times are kept to the nanosecond, and the change time cannot be set back by a
// program that restores the modification time).

#include <QByteArray>
#include <QtGlobal>

struct FileStamp {
    quint64 dev = 0;
    quint64 ino = 0;
    qint64 size = -1;
    qint64 mtime_ns = 0;
    qint64 ctime_ns = 0;

    bool valid() const { return size >= 0; }
    bool same_file(const FileStamp& o) const { return dev == o.dev && ino == o.ino; }
    bool operator==(const FileStamp& o) const {
        return same_file(o) && size == o.size && mtime_ns == o.mtime_ns && ctime_ns == o.ctime_ns;
    }
    bool operator!=(const FileStamp& o) const { return !(*this == o); }
};

// The stamp of the file `path` leads to (links followed), or of the open file `fd`; an
// invalid stamp (size -1) with errno set when the system cannot say.
FileStamp stamp_of(const QByteArray& path);
FileStamp stamp_of(int fd);

#ifndef _WIN32
struct stat;
// The stamp from an answer the caller already has, so a fresh open costs no second question.
FileStamp stamp_of(const struct stat& st);
#endif
