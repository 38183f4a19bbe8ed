#pragma once

#include <QFile>
#include <QString>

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
    // `size` gets its size as of the open, asked once for all readers.
    static QFile* file_for(const QString& path, qint64* size = nullptr);

private:
    QFile file;
    qint64 bytes = 0;
    HeldRead* outer;
};
