#pragma once

// A TagLib stream over a file opened for reading only. Every write TagLib makes (overwrite,
// insert, remove, truncate) lands in memory as a list of pieces: ranges of the file as it is
// on disk, and new bytes. Reads are served from that list, so TagLib sees its own writes,
// while the file itself stays untouched until commit_save (file_commit.h) decides how the
// new content reaches the disk. TagLib moves the rest of a file in place when a tag grows;
// here that costs nothing but a new list, and nothing is ever half-moved on disk.

#include "model/save_lock.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <taglib/tiostream.h>

#include <array>
#include <vector>

class SaveStream : public TagLib::IOStream {
public:
    // A piece of the new content: `length` bytes of the original file from `source`, or
    // `bytes` when `source` is negative.
    struct Piece {
        qint64 source = -1;
        qint64 length = 0;
        QByteArray bytes;
        bool original() const { return source >= 0; }
    };

    // See isOpen() and error(). Throws std::runtime_error when another save of the file keeps
    // it locked (save_lock.h), or when a save of the file that was killed half-way cannot be
    // undone first (write_journal.h). The lock is held until the stream goes.
    explicit SaveStream(const QString& path);
    ~SaveStream() override = default;
    SaveStream(const SaveStream&) = delete;
    SaveStream& operator=(const SaveStream&) = delete;

    TagLib::FileName name() const override;
    TagLib::ByteVector readBlock(unsigned long length) override;
    void writeBlock(const TagLib::ByteVector& data) override;
    void insert(const TagLib::ByteVector& data, unsigned long start = 0,
                unsigned long replace = 0) override;
    void removeBlock(unsigned long start = 0, unsigned long length = 0) override;
    bool readOnly() const override { return !_writable; }
    bool isOpen() const override { return _file.isOpen(); }
    void seek(long offset, Position p = Beginning) override;
    long tell() const override { return long(_pos); }
    long length() override { return long(_size); }
    void truncate(long length) override;

    // The same edits for code that lays out the new content itself: `length` bytes at `at`
    // give way to `bytes` (past the end, the gap is filled with zeros).
    void replace(qint64 at, qint64 length, const QByteArray& bytes);
    // Lays the new content out from scratch (ranges of the original and new bytes).
    void rebuild(std::vector<Piece> pieces);
    QByteArray read_at(qint64 at, qint64 length);          // of the new content
    QByteArray read_original(qint64 at, qint64 length);    // of the file as it is on disk
    qint64 read_into(qint64 at, char* out, qint64 length); // of the new content; bytes read

    const QString& path() const { return _path; }
    QString error() const { return _file.errorString(); }
    QFile& original_file() { return _file; }
    const std::vector<Piece>& pieces() const { return _pieces; }
    qint64 original_size() const { return _original_size; }
    // The file as it was before this save read it (save_lock.h).
    const FileStamp& read_stamp() const { return _lock.stamp(); }
    qint64 size() const { return _size; }
    // False while the new content is still the original file as it was.
    bool changed() const;
    // True when some byte of the original would have to stand at another offset, that is,
    // when the file cannot be changed by overwriting and appending alone.
    bool moves_original() const;

private:
    size_t split_at(qint64 offset); // index of the piece that starts at `offset`
    // Reads of the file as it is on disk. TagLib parses a file (and the check of the new
    // content parses it again) in many small reads; they are answered from a few windows
    // read once each, as a system call costs more than the parsing around it.
    qint64 read_source(qint64 at, char* out, qint64 length);
    struct Window {
        qint64 start = -1;
        QByteArray bytes;
        quint64 used = 0; // for dropping the least recently used
    };
    std::array<Window, 4> _windows;
    SaveLock _lock; // first: taken before anything is read
    quint64 _clock = 0;

    QString _path;
    QByteArray _encoded_path;
    QFile _file;
    bool _writable = false;
    qint64 _original_size = 0;
    qint64 _size = 0;
    qint64 _pos = 0;
    std::vector<Piece> _pieces;
};
