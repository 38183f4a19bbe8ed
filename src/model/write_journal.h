#pragma once

// A change written in place is one or a few writes of up to a cover's size, and the kernel
// stops a write of a killed process between two pages: without help a kill can leave a file
// with half of its new tag. So before the first byte changes, the bytes about to be
// overwritten or cut off go into a small hidden journal beside the real file; it is removed
// once the file holds the whole new content. A journal still there means a save was killed
// half-way: the next load or save of that file puts the old bytes back first, so a killed
// save leaves the file as it was before that save, or (if the kill came after the last
// write) as it was meant to be.
//
// Synced before the file changes, and removed only once the file's new bytes are synced:
// a power cut then finds either the journal beside the old or torn bytes, or the whole new
// content (in_place_write.h).
//
// The journal is locked while its save runs, so a second program (or a second window)
// saving the same file at the same moment is refused instead of rolling back a live save.

#include <QByteArray>
#include <QString>

#include <vector>

struct JournalSpan {
    qint64 at = 0;
    QByteArray before; // the bytes there now
    QByteArray after;  // what the save puts there; shorter than `before` where it cuts the end
};

// A hard-linked file's new content copied back over it from `from` on, out of the new file
// beside it (companion_path "new"), which is whole and on disk before the copy starts.
struct CopyBack {
    qint64 from = 0;
};

struct JournalRecord;

class WriteJournal {
public:
    // Records how to undo the writes `spans` to the file open as `fd` (at `real`), which
    // takes it from `original_size` to `new_size` bytes (what is written past the old end
    // needs no record: it is cut off), and makes the record visible beside the file. Throws
    // std::runtime_error naming `path` when it cannot, except where the folder takes no new
    // file at all (no permission, a full disk) or the name is too long to have one beside
    // it: the save goes on without a journal then, as refusing it would make a file that
    // can be written unwritable, and only a kill in the middle of a write longer than a
    // page can cut it.
    WriteJournal(const QString& path, const QByteArray& real, int fd, qint64 original_size,
                 qint64 new_size, const std::vector<JournalSpan>& spans);
    // The same for a copy-back: a copy cut short is finished by the next load or save, from
    // the new file, which goes once the copy is whole.
    WriteJournal(const QString& path, const QByteArray& real, int fd, qint64 original_size,
                 qint64 new_size, CopyBack copy_back);
    ~WriteJournal(); // lets go of the lock; the journal itself stays unless removed
    WriteJournal(const WriteJournal&) = delete;
    WriteJournal& operator=(const WriteJournal&) = delete;

    // The journal on disk (its name with it); false with errno set. True when there is none.
    bool sync();
    int fd() const { return _fd; } // -1 when the folder took no journal
    // Once the file is whole again (the new content written, or the old put back). Throws.
    void remove();
    // The same on the way out of a failed save, whose own error is the one to report: a
    // journal that stays is only undone again, harmlessly, by the next load.
    void discard() noexcept;

private:
    void create(const JournalRecord& r);
    QString _path;
    QByteArray _name;
    int _fd = -1;
};

// Finds the journal a killed save of `path` left and puts the file back as it was before
// that save. True when nothing is left to roll back (also when no journal was there, or
// the file has been changed or replaced since, and the journal no longer applies); false
// with `problem` set when the journal is held by a save still running, or the file could
// not be written.
bool roll_back_interrupted_write(const QString& path, QString* problem = nullptr);
