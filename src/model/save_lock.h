#pragma once

// Two programs (or two windows, or two command lines) saving one file at once each read it,
// change their copy and write it back: whichever writes last drops the other's change, and
// two in-place writes that cross leave a tag that neither made. So every save holds an
// advisory lock on the file it writes (the real file, links followed) from before its first
// read to after its commit, and a second save of the same file waits for it, a few seconds
// at most, then gives up with a reason. A save that replaces the file moves the name to a new
// inode; a waiting save that gets the lock of the old one sees that and locks the new one.
//
// Locks of one thread nest: the inner saves of one save (a layout read, then a rewrite) take
// the lock again without waiting on themselves.

#include "model/file_stamp.h"

#include <QByteArray>
#include <QString>

#include <stdexcept>

class SaveLock {
public:
    // Takes the lock of the file `path` leads to. Throws std::runtime_error (busy_text) when
    // another save keeps it past the wait. A path that leads nowhere is not locked: the
    // save's own open says what is wrong with it.
    explicit SaveLock(const QString& path);
    ~SaveLock();
    SaveLock(const SaveLock&) = delete;
    SaveLock& operator=(const SaveLock&) = delete;

    // The file as it was when the outermost lock of this save was taken, before the save
    // read anything; invalid when nothing was locked.
    const FileStamp& stamp() const;
    // The stamp held by this thread's lock on `real`, or nullptr when it holds none.
    static const FileStamp* held_stamp(const QByteArray& real);

    // How long a save waits for another save of the same file.
    static int wait_ms();
    static void set_wait_ms(int ms); // for tests

private:
    QByteArray _real;
};

// "NAME is being saved by another program", NAME the file's name.
QString busy_text(const QString& path);

// Thrown by a commit that finds the file changed since its save read it: the save is made
// again on the new content (save_on_fresh_content).
class ChangedWhileSaving : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Runs `save` (a whole save of `path`: lock, read, change, commit) again while its commit
// finds that another program wrote the file after the save read it, so that the save's own
// changes land on top of the other program's. A save applies only its pending changes, so
// doing it again on the new content keeps both. Gives up after a few tries with a reason.
template <typename Save> void save_on_fresh_content(const QString& path, Save save);

int save_tries();
[[noreturn]] void fail_kept_changing(const QString& path);

template <typename Save> void save_on_fresh_content(const QString& path, Save save) {
    for (int i = 1;; ++i) {
        try {
            save();
            return;
        } catch (const ChangedWhileSaving&) {
            if (i >= save_tries())
                fail_kept_changing(path);
        }
    }
}
