#include "model/file_attributes.h"

#ifndef _WIN32

#include <QByteArray>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

// Flags a file's owner may set and that belong to the file, not to where its blocks lie.
constexpr long KEPT_FLAGS = FS_NODUMP_FL | FS_NOATIME_FL | FS_SYNC_FL | FS_COMPR_FL;

bool flags_of(int fd, long* flags) {
    int value = 0; // the kernel reads and writes an int, whatever the ioctl's name says
    if (::ioctl(fd, FS_IOC_GETFLAGS, &value) != 0)
        return false;
    *flags = value;
    return true;
}

QByteArray attribute_names(int fd) {
    for (;;) {
        const ssize_t size = ::flistxattr(fd, nullptr, 0);
        if (size <= 0)
            return QByteArray();
        QByteArray names(int(size), '\0');
        const ssize_t got = ::flistxattr(fd, names.data(), size_t(names.size()));
        if (got >= 0) {
            names.resize(int(got));
            return names;
        }
        if (errno != ERANGE) // grown meanwhile: ask again
            return QByteArray();
    }
}

bool copy_attributes(int from, int to) {
    const QByteArray names = attribute_names(from);
    bool all = true;
    for (const QByteArray& name : names.split('\0')) {
        if (name.isEmpty())
            continue;
        const ssize_t size = ::fgetxattr(from, name.constData(), nullptr, 0);
        if (size < 0)
            continue; // gone meanwhile
        QByteArray value(int(size), '\0');
        const ssize_t got = ::fgetxattr(from, name.constData(), value.data(), size_t(size));
        if (got < 0 || ::fsetxattr(to, name.constData(), value.constData(), size_t(got), 0) != 0)
            all = false;
    }
    return all;
}

bool copy_flags(int from, int to) {
    long flags = 0;
    if (!flags_of(from, &flags) || (flags & KEPT_FLAGS) == 0)
        return true; // none, or a file system without flags
    long now = 0;
    if (!flags_of(to, &now))
        return false;
    const int wanted = int((now & ~KEPT_FLAGS) | (flags & KEPT_FLAGS));
    long set = 0;
    return ::ioctl(to, FS_IOC_SETFLAGS, &wanted) == 0 && flags_of(to, &set) &&
           (set & KEPT_FLAGS) == (flags & KEPT_FLAGS);
}

} // namespace

bool carry_over_attributes(int from, int to, const struct stat& st, const QString& path) {
    // Owner first: changing the owner may clear the set-id bits the mode then puts back.
    bool kept = ::fchown(to, st.st_uid, st.st_gid) == 0;
    if (!kept)
        (void)::fchown(to, uid_t(-1), st.st_gid); // not the owner's to give: the group
    if (::fchmod(to, st.st_mode & 07777) != 0)
        throw std::runtime_error(QStringLiteral("cannot set the permissions of a new copy of "
                                                "'%1': %2")
                                     .arg(path, QString::fromLocal8Bit(std::strerror(errno)))
                                     .toStdString());
    // After the mode: an access ACL holds the group bits the mode would otherwise set.
    kept = copy_attributes(from, to) && kept;
    kept = copy_flags(from, to) && kept;
    struct stat now {};
    return kept && ::fstat(to, &now) == 0 && now.st_uid == st.st_uid && now.st_gid == st.st_gid &&
           (now.st_mode & 07777) == (st.st_mode & 07777);
}

QString write_forbidding_flags(int fd) {
    long flags = 0;
    if (!flags_of(fd, &flags))
        return QString();
    if (flags & FS_IMMUTABLE_FL)
        return QStringLiteral("Immutable file (chattr +i)");
    if (flags & FS_APPEND_FL)
        return QStringLiteral("Append-only file (chattr +a)");
    return QString();
}

QString write_refusal(const QString& path, int err) {
    QString cause;
    switch (err) {
    case EROFS:
        cause = QStringLiteral("Read-only file system");
        break;
    case EIO:
        cause = QStringLiteral("Input/output error");
        break;
    case EPERM: {
        const int fd =
            ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) {
            cause = write_forbidding_flags(fd);
            ::close(fd);
        }
        break;
    }
    default:
        break;
    }
    return QStringLiteral("%1: '%2'")
        .arg(cause.isEmpty() ? QStringLiteral("Permission denied") : cause, path);
}

#else

QString write_refusal(const QString& path, int) {
    return QStringLiteral("Permission denied: '%1'").arg(path);
}

#endif
