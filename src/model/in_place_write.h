#pragma once

// One save's writes over the file's own bytes (file_commit.h), made durable in the only safe
// order: the journal of the old bytes on disk first, then the file's new bytes, synced, and
// only then the journal removed (a journal removed before the data it guards is on disk lets
// a power cut leave a torn file that nothing can repair). A commit group (commit_group.h)
// runs the same steps for many files at once, with one sync per step.

#include "model/save_lock.h"
#include "model/write_journal.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <vector>

struct ByteRun {
    qint64 at = 0;
    QByteArray bytes;
};

struct InPlaceWrite {
    InPlaceWrite() = default;
    ~InPlaceWrite();
    InPlaceWrite(const InPlaceWrite&) = delete;
    InPlaceWrite& operator=(const InPlaceWrite&) = delete;

    // Puts the new bytes in the file, latest first; on failure takes back what it can and
    // throws std::runtime_error naming the file.
    void write();
    // The file's new bytes on disk; throws.
    void make_durable();
    // The journal goes and the file is closed (whose error counts); throws.
    void finish();
    // Gives up before anything was written: the journal goes, nothing else changed.
    void abandon() noexcept;

    QString path;
    QByteArray real;
    int fd = -1;
    std::unique_ptr<WriteJournal> journal; // none for a single write inside one page
    std::unique_ptr<SaveLock> lock;        // held until the group is done with the file
    qint64 old_size = 0;
    qint64 new_size = 0;
    ByteRun inside;    // the one region inside the old content that changes
    QByteArray before; // its old bytes
    std::vector<ByteRun> past_end;
    qint64 written = 0;
};
