#pragma once

#include "model/file_stamp.h"

#include <QFile>
#include <QString>

// A file open for reading, asked about once: its size and whether it is a plain file come from
// the one answer of the open. QFile's open and size() each ask the system again, and on a
// share each question is a round trip.
class ReadFile {
public:
    ReadFile() = default;
    ~ReadFile();
    ReadFile(const ReadFile&) = delete;
    ReadFile& operator=(const ReadFile&) = delete;

    // False, and nothing open, when `path` cannot be opened or is not a plain file (a folder,
    // or a pipe that would block the reader for ever). With `no_link` a link is not followed.
    bool open(const QString& path, bool no_link = false);
    void close();
    bool is_open() const;
    qint64 size() const { return _size; }
    // The file's stamp at the open, from the same answer.
    const FileStamp& stamp() const { return _stamp; }
    // Up to `length` bytes from `at`: how many were read, or -1.
    qint64 read_at(qint64 at, char* data, qint64 length);
    // The same open file for readers that want a QFile; it costs one more question the first
    // time.
    QFile& as_qfile();

private:
#ifdef _WIN32
    QFile _file;
#else
    int _fd = -1;
    QFile _qfile; // made on `_fd` when asked for
#endif
    qint64 _size = 0;
    FileStamp _stamp;
};

// One open file for all the reads of one file on this thread: while a HeldRead lives, the
// model's readers on the same thread (the load, the cover, the RIFF layout) read `path`
// through it instead of opening the file again. On a share each open and close is a round
// trip, and a caller that wants everything about a file at once need not pay them three times.
class HeldRead {
public:
    explicit HeldRead(const QString& path);
    ~HeldRead();
    HeldRead(const HeldRead&) = delete;
    HeldRead& operator=(const HeldRead&) = delete;

    // The open file held for `path` on this thread, or nullptr: the caller then opens its own.
    static ReadFile* file_for(const QString& path);
    // True when `path` is held on this thread and named a plain file itself, not a link: the
    // open refused to follow one.
    static bool holds_plain_file(const QString& path);
    // Opens the held file again, after a killed save was put back under it.
    static void reopen(const QString& path);

private:
    static HeldRead* find(const QString& path);

    QString _path;
    ReadFile _file;
    bool _plain = false;
    HeldRead* _outer;
};
