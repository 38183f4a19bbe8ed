#pragma once

// A read-only TagLib stream for loading: it reads the file in large windows and answers
// TagLib's many small seeks and reads from memory. TagLib's own stream asks the system for
// each of them, which costs more than parsing the tags. Private to the model.

#include <QByteArray>
#include <QString>

#include "model/held_read.h"

#include <taglib/tiostream.h>

#include <array>

class ReadStream : public TagLib::IOStream {
public:
    explicit ReadStream(const QString& path);
    ~ReadStream() override;
    ReadStream(const ReadStream&) = delete;
    ReadStream& operator=(const ReadStream&) = delete;

    TagLib::FileName name() const override;
    TagLib::ByteVector readBlock(unsigned long length) override;
    bool readOnly() const override { return true; }
    bool isOpen() const override { return file->is_open(); }
    void seek(long offset, Position p = Beginning) override;
    long tell() const override { return position; }
    long length() override { return size; }
    // Loading never writes; these leave the file alone.
    void writeBlock(const TagLib::ByteVector&) override {}
    void insert(const TagLib::ByteVector&, unsigned long, unsigned long) override {}
    void removeBlock(unsigned long, unsigned long) override {}
    void truncate(long) override {}

private:
    struct Window {
        qint64 start = -1;
        QByteArray bytes;
        quint64 used = 0; // for dropping the least recently used
    };
    const Window* window_for(qint64 at, qint64 length);

    ReadFile own;
    ReadFile* file; // `own`, or the one a HeldRead keeps open
    QString path;
#ifndef _WIN32
    QByteArray encoded_name;
#endif
    qint64 size = 0;
    long position = 0;
    std::array<Window, 4> windows;
    quint64 clock = 0;
    bool borrowed = false; // the windows' buffers are this thread's spare ones
};
