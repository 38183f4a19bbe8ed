#include "model/commit_group.h"

#include "model/disk_io.h"
#include "model/in_place_write.h"

#include <QFile>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <exception>
#include <set>

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace {
thread_local CommitGroup* current_group = nullptr;
// Measured on ext4 with 1,000 files each written in place under a journal: one fsync and one
// fdatasync per file took 4.3 s, one syncfs per step of each group 1.0 s.
std::atomic<GroupSync> group_sync{GroupSync::FileSystem};
std::atomic<bool> grouping{true};
} // namespace

struct CommitGroup::Entry {
    int owner = -1;
    std::unique_ptr<InPlaceWrite> write;
    bool failed = false;
};

CommitGroup::CommitGroup() : _outer(current_group) {
    current_group = this;
}

CommitGroup::~CommitGroup() {
    run();
    current_group = _outer;
}

CommitGroup* CommitGroup::current() {
    return grouping ? current_group : nullptr;
}

void CommitGroup::settle(const QString& path) {
    CommitGroup* g = current_group;
    if (!g)
        return;
    const QByteArray name = QFile::encodeName(path);
    for (const Entry& e : g->_entries)
        if (e.write->path == path || e.write->real == name) {
            g->run();
            return;
        }
}

void CommitGroup::add(std::unique_ptr<InPlaceWrite> write) {
    _entries.push_back(Entry{_owner, std::move(write), false});
}

bool CommitGroup::full() const {
    return int(_entries.size()) >= FILES;
}

void CommitGroup::set_sync(GroupSync sync) {
    group_sync = sync;
}

void CommitGroup::set_grouping(bool on) {
    grouping = on;
}

std::vector<CommitGroup::Failure> CommitGroup::finish() {
    run();
    std::vector<Failure> out;
    out.swap(_failures);
    return out;
}

void CommitGroup::run() {
    if (_entries.empty())
        return;
    std::vector<Entry> entries;
    entries.swap(_entries); // a file read again meanwhile finds nothing left to settle
    DiskIo& io = disk_io();
    const auto fail = [&](Entry& e, const QString& reason) {
        e.failed = true;
        _failures.push_back(Failure{e.owner, reason});
    };
    const auto errno_reason = [](const char* what, const QString& path, int err) {
        return QStringLiteral("%1 '%2': %3")
            .arg(QLatin1String(what), path, QString::fromLocal8Bit(std::strerror(err)));
    };
    // One sync per file still going, or one syncfs per file system: the errno of each file
    // whose sync failed, 0 for the rest.
    const auto sync_step = [&](auto fd_of, bool (DiskIo::*each)(int)) {
        std::vector<int> errors(entries.size(), 0);
#ifndef _WIN32
        std::set<dev_t> synced;
        for (size_t i = 0; i < entries.size(); ++i) {
            Entry& e = entries[i];
            if (e.failed)
                continue;
            const int fd = fd_of(e);
            if (group_sync.load() == GroupSync::FileSystem) {
                struct stat st {};
                if (::fstat(fd, &st) == 0 && synced.count(st.st_dev))
                    continue;
                if (io.sync_fs(fd))
                    synced.insert(st.st_dev);
                else
                    errors[i] = errno;
            } else if (!(io.*each)(fd)) {
                errors[i] = errno;
            }
        }
#endif
        return errors;
    };
    // 1. Every journal on disk before any file changes.
    const std::vector<int> journals =
        sync_step([](Entry& e) { return e.write->journal->fd(); }, &DiskIo::sync_file);
    for (size_t i = 0; i < entries.size(); ++i)
        if (journals[i] != 0) {
            entries[i].write->abandon();
            fail(entries[i],
                 errno_reason("cannot write beside", entries[i].write->path, journals[i]));
        }
    // 2. The files' new bytes.
    for (Entry& e : entries) {
        if (e.failed)
            continue;
        try {
            e.write->write();
        } catch (const std::exception& ex) {
            fail(e, QString::fromUtf8(ex.what()));
        }
    }
    // 3. On disk, and only then 4. the journals go. A file whose data could not be synced
    // keeps its journal: the next load puts its old bytes back.
    const std::vector<int> files =
        sync_step([](Entry& e) { return e.write->fd; }, &DiskIo::sync_data);
    for (size_t i = 0; i < entries.size(); ++i) {
        Entry& e = entries[i];
        if (e.failed)
            continue;
        if (files[i] != 0) {
            fail(e, errno_reason("cannot write", e.write->path, files[i]));
            continue;
        }
        try {
            e.write->finish();
        } catch (const std::exception& ex) {
            fail(e, QString::fromUtf8(ex.what()));
        }
    }
}
