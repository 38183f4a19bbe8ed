#pragma once

#include <QByteArray>
#include <QHash>

#include <memory>
#include <mutex>

// Whether a file may have the journal of a killed save beside it (write_journal.h), answered
// from one listing of its folder instead of asking the file system twice per file. On a share
// every such question is a round trip, and a load asks it of every file it opens.
//
// A load makes one census for all its files and lets each worker thread use it while that
// thread loads (Scope); roll_back_interrupted_write asks it first. A folder is listed once, by
// the first thread that needs it, the others wait for that listing.
class JournalCensus {
public:
    JournalCensus();
    ~JournalCensus();
    JournalCensus(const JournalCensus&) = delete;
    JournalCensus& operator=(const JournalCensus&) = delete;

    // True only when the listing of the folder of `path` shows no journal of it and `path` is a
    // plain file, not a link (whose journal would lie beside its target): as the listing says,
    // or as the caller knows when `known_plain` (where listings give no types, as on some
    // shares). A folder that cannot be listed: false, and the caller looks for itself.
    bool rules_out_journal(const QByteArray& path, bool known_plain);

    // The census of the load running on this thread, or nullptr.
    static JournalCensus* current();

    // Makes `census` the current one of this thread while it lives.
    class Scope {
    public:
        explicit Scope(JournalCensus* census);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        JournalCensus* _outer;
    };

private:
    struct Folder;
    Folder& folder(const QByteArray& name);

    std::mutex _mutex;
    QHash<QByteArray, std::shared_ptr<Folder>> _folders;
};
