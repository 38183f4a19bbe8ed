#include "model/reading_threads.h"

#include "model/local_names.h"

#include <QFileInfo>
#include <QThread>

#include <algorithm>

#ifdef Q_OS_LINUX
#include <sys/vfs.h>
#endif

bool on_remote_file_system(const QString& path) {
#ifdef Q_OS_LINUX
    // The folder, not the file: one question however many files lie there.
    const QByteArray bytes = local_path_bytes(path);
    const int slash = bytes.lastIndexOf('/');
    const QByteArray folder = slash > 0 ? bytes.left(slash) : (slash == 0 ? "/" : ".");
    struct statfs info;
    if (::statfs(folder.constData(), &info) != 0)
        return false;
    switch (static_cast<unsigned long>(info.f_type)) {
    case 0x6969UL:     // NFS
    case 0x517BUL:     // SMB
    case 0xFF534D42UL: // CIFS
    case 0xFE534D42UL: // SMB2
    case 0x65735546UL: // FUSE (sshfs, rclone, the desktop's share mounts)
    case 0x564C0000UL: // NCP
    case 0x73757245UL: // Coda
    case 0x5346414FUL: // AFS
    case 0x6B414653UL: // kAFS
    case 0x00C36400UL: // Ceph
    case 0x01161970UL: // GFS2
    case 0x47504653UL: // GPFS
    case 0x0BD00BD0UL: // Lustre
    case 0x013111A8UL: // IBRIX
    case 0x19830326UL: // FhGFS
    case 0x65735543UL: // FUSE control
        return true;
    default:
        return false;
    }
#else
    Q_UNUSED(path);
    return false;
#endif
}

int reading_threads(const QString& sample, int count) {
    const int cores = std::max(1, QThread::idealThreadCount());
    const int wanted = on_remote_file_system(sample) ? std::max(cores, MAX_WAITING_READS) : cores;
    return std::max(1, std::min(wanted, count));
}
