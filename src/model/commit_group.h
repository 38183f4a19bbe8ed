#pragma once

// Writes over many files' own bytes, made durable together. Each in-place write with a
// journal costs two waits for the disk on its own (its journal before it, its data before the
// journal goes); a run over thousands of files pays them once per group instead: every
// journal of the group synced, then every file written, synced, and then every journal
// removed. While a group is current on a thread, the in-place commits of that thread join it
// (commit_save returns before their bytes are written), and only finish() says whether they
// were written. A file of the group that is read or saved again on the same thread before
// that has the group finished first.

#include <QString>

#include <memory>
#include <vector>

struct InPlaceWrite;

enum class GroupSync {
    EachFile,   // one fsync per journal and one fdatasync per file
    FileSystem, // one syncfs per file system and step
};

class CommitGroup {
public:
    CommitGroup();  // becomes the current group of this thread
    ~CommitGroup(); // finishes what is left; errors go unreported then
    CommitGroup(const CommitGroup&) = delete;
    CommitGroup& operator=(const CommitGroup&) = delete;

    static CommitGroup* current();
    // Finishes the current group when it holds a write of `path`.
    static void settle(const QString& path);

    struct Failure {
        int owner;
        QString reason;
    };
    // Writes, syncs and closes what the group holds; the files that failed, by owner.
    std::vector<Failure> finish();

    void set_owner(int owner) { _owner = owner; } // the owner of the writes that join next
    void add(std::unique_ptr<InPlaceWrite> write);
    bool full() const;
    bool holds_writes() const { return !_entries.empty(); }

    static void set_sync(GroupSync sync); // for measurements
    static void set_grouping(bool on);    // off: every file synced on its own
    static constexpr int FILES = 64;

private:
    struct Entry;
    void run();
    std::vector<Entry> _entries;
    std::vector<Failure> _failures;
    int _owner = -1;
    CommitGroup* _outer = nullptr;
};
