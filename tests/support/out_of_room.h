#pragma once

// Two ways to make a save run out of room, for tests that check what a failed write leaves.
//
// FileSizeLimit caps the size any file of this process may reach (RLIMIT_FSIZE), with
// SIGXFSZ ignored so that a write past it fails with EFBIG instead of ending the process.
// It works for any user, and a file may then grow no further than the cap, just as on a
// disk with no free space left.
//
// FullDisk mounts a small tmpfs (root only) that a save fills for real: writes fail with
// ENOSPC. Where mounting is not allowed, ok() is false and the caller skips.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <csignal>

#ifdef Q_OS_LINUX
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>
#define CORVANEL_HAS_ROOM_LIMITS 1
#endif

namespace out_of_room {

#ifdef CORVANEL_HAS_ROOM_LIMITS

class FileSizeLimit {
public:
    explicit FileSizeLimit(qint64 bytes) {
        _ok = getrlimit(RLIMIT_FSIZE, &_saved) == 0;
        if (!_ok)
            return;
        _old_handler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit tight = _saved;
        tight.rlim_cur = rlim_t(bytes);
        _ok = setrlimit(RLIMIT_FSIZE, &tight) == 0;
    }
    ~FileSizeLimit() { lift(); }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    bool ok() const { return _ok; }
    void lift() {
        if (_lifted)
            return;
        _lifted = true;
        setrlimit(RLIMIT_FSIZE, &_saved);
        std::signal(SIGXFSZ, _old_handler);
    }

private:
    rlimit _saved{};
    void (*_old_handler)(int) = SIG_DFL;
    bool _ok = false;
    bool _lifted = false;
};

class FullDisk {
public:
    // A tmpfs of `bytes` (rounded up to pages by the kernel) under a temporary folder.
    explicit FullDisk(qint64 bytes) {
        if (geteuid() != 0 || !_parent.isValid())
            return;
        _mount_point = _parent.filePath("disk");
        QDir().mkpath(_mount_point);
        const QByteArray options = "size=" + QByteArray::number(bytes);
        _ok = ::mount("tmpfs", QFile::encodeName(_mount_point).constData(), "tmpfs", 0,
                      options.constData()) == 0;
    }
    ~FullDisk() {
        if (_ok)
            ::umount2(QFile::encodeName(_mount_point).constData(), MNT_DETACH);
    }
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;
    bool ok() const { return _ok; }
    QString path() const { return _mount_point; }

    // Takes every free byte left, so the next write that needs a new block fails.
    void fill(const QString& name = QStringLiteral("filler")) {
        QFile f(QDir(_mount_point).filePath(name));
        if (!f.open(QIODevice::WriteOnly))
            return;
        const QByteArray block(4096, '\0');
        while (f.write(block) == block.size() && f.flush()) {
        }
        // Smaller pieces for the last partial block.
        while (f.write(block.left(1)) == 1 && f.flush()) {
        }
    }

private:
    QTemporaryDir _parent;
    QString _mount_point;
    bool _ok = false;
};

#endif

} // namespace out_of_room
