/*
 * Turns what the system reports about a file into a FileStamp; on POSIX the path and descriptor
 * lookups both end in the struct stat overload, so their stamps can be compared.
 */
#include "model/file_stamp.h"

#ifdef _WIN32

#include <QFileInfo>

FileStamp stamp_of(const QByteArray& path) {
    const QFileInfo info(QString::fromLocal8Bit(path));
    FileStamp s;
    if (!info.exists())
        return s;
    s.size = info.size();
    s.mtime_ns = info.lastModified().toMSecsSinceEpoch() * 1000000;
    s.ctime_ns = info.metadataChangeTime().toMSecsSinceEpoch() * 1000000;
    return s;
}

FileStamp stamp_of(int) {
    return FileStamp{};
}

#else

#include <sys/stat.h>

FileStamp stamp_of(const struct stat& st) {
    FileStamp s;
    s.dev = quint64(st.st_dev);
    s.ino = quint64(st.st_ino);
    s.size = qint64(st.st_size);
    // Seconds and nanoseconds become one count: 5 s and 7 ns give 5000000007.
    s.mtime_ns = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    s.ctime_ns = qint64(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    return s;
}

FileStamp stamp_of(const QByteArray& path) {
    struct stat st {};
    // On failure the default size of -1 marks the stamp invalid.
    return ::stat(path.constData(), &st) == 0 ? stamp_of(st) : FileStamp{};
}

FileStamp stamp_of(int fd) {
    struct stat st {};
    return ::fstat(fd, &st) == 0 ? stamp_of(st) : FileStamp{};
}

#endif
