#include "model/save_lock.h"

#include "model/written_path.h"

#include <QFileInfo>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#ifndef _WIN32
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

namespace {

std::atomic<int> lock_wait_ms{5000};

struct Held {
    QByteArray real;
    int fd = -1;
    int depth = 0;
    FileStamp stamp;
};

// Only this thread's locks: a lock of another thread is another save, and waited for.
thread_local std::vector<Held> held_locks;

Held* find(const QByteArray& real) {
    for (Held& h : held_locks)
        if (h.real == real)
            return &h;
    return nullptr;
}

#ifndef _WIN32
// The open and locked file `real` names now, or -1 when there is none to lock. Throws when
// another save keeps it locked past the wait.
int lock_file(const QByteArray& real, const QString& path, FileStamp* stamp) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(SaveLock::wait_ms());
    for (;;) {
        const int fd = ::open(real.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0)
            return -1;
        while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            if ((errno != EWOULDBLOCK && errno != EINTR) || Clock::now() >= deadline) {
                const int err = errno;
                ::close(fd);
                if (err != EWOULDBLOCK && err != EINTR)
                    return -1; // a file system without locks: saved as before
                throw std::runtime_error(busy_text(path).toStdString());
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // The save that held it may have replaced the file: the lock of a file that no longer
        // has the name guards nothing.
        const FileStamp locked = stamp_of(fd);
        *stamp = stamp_of(real);
        if (stamp->valid() && locked.same_file(*stamp))
            return fd;
        ::close(fd);
        if (!stamp->valid())
            return -1;
    }
}
#endif

} // namespace

SaveLock::SaveLock(const QString& path) {
    try {
        _real = written_path(path);
    } catch (const std::exception&) {
        return;
    }
    if (Held* h = find(_real)) {
        ++h->depth;
        return;
    }
    Held h;
    h.real = _real;
#ifndef _WIN32
    h.fd = lock_file(_real, path, &h.stamp);
#endif
    if (!h.stamp.valid())
        h.stamp = stamp_of(_real);
    h.depth = 1;
    held_locks.push_back(h);
}

SaveLock::~SaveLock() {
    if (_real.isEmpty())
        return;
    for (auto it = held_locks.begin(); it != held_locks.end(); ++it)
        if (it->real == _real) {
            if (--it->depth == 0) {
#ifndef _WIN32
                if (it->fd >= 0)
                    ::close(it->fd);
#endif
                held_locks.erase(it);
            }
            return;
        }
}

const FileStamp& SaveLock::stamp() const {
    static const FileStamp none;
    const FileStamp* s = held_stamp(_real);
    return s ? *s : none;
}

const FileStamp* SaveLock::held_stamp(const QByteArray& real) {
    const Held* h = find(real);
    return h ? &h->stamp : nullptr;
}

int SaveLock::wait_ms() {
    return lock_wait_ms.load();
}

void SaveLock::set_wait_ms(int ms) {
    lock_wait_ms = ms;
}

QString busy_text(const QString& path) {
    return QStringLiteral("%1 is being saved by another program").arg(QFileInfo(path).fileName());
}

int save_tries() {
    return 3;
}

void fail_kept_changing(const QString& path) {
    throw std::runtime_error(QStringLiteral("%1 was changed by another program during each of %2 "
                                            "tries to save it; it is left as that program wrote it")
                                 .arg(QFileInfo(path).fileName())
                                 .arg(save_tries())
                                 .toStdString());
}
