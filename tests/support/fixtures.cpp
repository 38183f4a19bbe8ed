/*
 * Finds the fixtures and gives tests scratch copies of them. A file that can't be read, written or
 * copied ends the whole test program through qFatal, so callers get no error to check.
 */
#include "fixtures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtTest>

namespace fixtures {

// The environment variable wins over the folder set at build time; set but empty counts as unset.
QString data_dir() {
    const QByteArray env = qgetenv("CORVANEL_TEST_DATA");
    if (!env.isEmpty())
        return QString::fromLocal8Bit(env);
    return QStringLiteral(CORVANEL_TEST_DATA_DIR);
}

QString path(const QString& name) {
    return QDir(data_dir()).filePath(name);
}

QByteArray read(const QString& p) {
    QFile f(p);
    if (!f.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(p));
    return f.readAll();
}

void write(const QString& p, const QByteArray& bytes) {
    QFile f(p);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(p));
}

Workspace::Workspace() {
    if (!dir.isValid())
        qFatal("cannot make a temporary folder");
}

QString Workspace::copy(const QString& name, const QString& as) {
    const QString target = file(as.isEmpty() ? name : as);
    // QFile::copy refuses to overwrite, so an earlier copy goes first.
    QFile::remove(target);
    if (!QFile::copy(path(name), target))
        qFatal("cannot copy fixture %s", qPrintable(name));
    // The copy takes over the fixture's permissions, which may be read-only.
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                      QFile::ReadOther);
    return target;
}

QString Workspace::file(const QString& name) const {
    return dir.filePath(name);
}

} // namespace fixtures
