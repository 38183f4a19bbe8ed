/*
 * Resolves a user's path to the bytes of the real file's path and builds hidden sibling names from
 * such a path. On Windows the encoded name is returned unresolved; elsewhere realpath does the
 * work.
 */
#include "model/written_path.h"

#include <QCryptographicHash>
#include <QFile>

#include <stdexcept>

#ifndef _WIN32
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#endif

QByteArray written_path(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
#ifdef _WIN32
    return name;
#else
    char resolved[PATH_MAX];
    if (::realpath(name.constData(), resolved))
        return QByteArray(resolved);
    // Saved at once, because the lstat below may overwrite errno and the last message reports
    // realpath's error.
    const int err = errno;
    struct stat st {};
    // lstat looks at the link itself, so ENOENT with a link present means its target is missing.
    if (err == ENOENT && ::lstat(name.constData(), &st) == 0 && S_ISLNK(st.st_mode))
        throw std::runtime_error(
            QStringLiteral("'%1' is a symbolic link to a file that does not exist")
                .arg(path)
                .toStdString());
    throw std::runtime_error(QStringLiteral("cannot find the file '%1' leads to: %2")
                                 .arg(path, QString::fromLocal8Bit(std::strerror(err)))
                                 .toStdString());
#endif
}

QByteArray companion_path(const QByteArray& real, const char* what) {
    // Without a slash this is -1, so the whole path is the name and the folder part stays empty.
    const int slash = real.lastIndexOf('/');
    const QByteArray name = real.mid(slash + 1);
    // With "new" this adds 14 bytes: a 241-byte name still fits in 255, a 242-byte one takes the
    // digest.
    QByteArray hidden = '.' + name + ".corvanel-" + what;
    // A name near the system's limit of 255 bytes leaves no room for the longer one: a digest
    // of the name stands for it, still this file's alone.
    if (hidden.size() > COMPANION_NAME_MAX)
        hidden = '.' + QCryptographicHash::hash(name, QCryptographicHash::Sha1).toHex() +
                 ".corvanel-" + what;
    return real.left(slash + 1) + hidden;
}
