#pragma once

// What may stand at an image's name where a cover is read from: the hostile entries every
// entry point must refuse, and the good ones it must take. Header-only, as each test layer
// builds its own executables.
#include "fixtures.h"

#include <QDir>
#include <QFile>
#include <QMetaType>
#include <QTest>

#include <sys/stat.h>

namespace image_entries {

enum class Entry {
    Fixture,      // a copy of the named fixture
    Text,         // a text file
    SystemLink,   // a link to a system file, as root may be led to embed one
    Empty,        // an empty file
    Directory,    // a folder
    Fifo,         // a FIFO with no writer: opening it for reading blocks
    DeviceLink,   // a link to /dev/zero, which never ends
    Missing,      // nothing at all
    DanglingLink, // a link to nothing
    AtCap,        // a JPEG signature and a hole, exactly 64 MiB
    OverCap,      // the same, one byte more
};

// A JPEG signature followed by a hole: a file of any size that takes no room on disk.
inline void write_sparse_jpeg(const QString& path, qint64 size) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QVERIFY(f.write("\xFF\xD8\xFF\xE0", 4) == 4);
    QVERIFY(f.resize(size));
}

// Puts `entry` at `path`; `fixture` names the file copied for Entry::Fixture.
inline void make(Entry entry, const QString& path, const QString& fixture = QString()) {
    constexpr qint64 cap = 64 * 1024 * 1024;
    switch (entry) {
    case Entry::Fixture:
        QVERIFY(QFile::copy(fixtures::path(fixture), path));
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner));
        break;
    case Entry::Text:
        fixtures::write(path, "root:x:0:0:root:/root:/bin/sh\n");
        break;
    case Entry::SystemLink:
        QVERIFY(QFile::link("/etc/passwd", path));
        break;
    case Entry::Empty:
        fixtures::write(path, QByteArray());
        break;
    case Entry::Directory:
        QVERIFY(QDir().mkdir(path));
        break;
    case Entry::Fifo:
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        break;
    case Entry::DeviceLink:
        QVERIFY(QFile::link("/dev/zero", path));
        break;
    case Entry::Missing:
        break;
    case Entry::DanglingLink:
        QVERIFY(QFile::link(path + ".gone", path));
        break;
    case Entry::AtCap:
        write_sparse_jpeg(path, cap);
        break;
    case Entry::OverCap:
        write_sparse_jpeg(path, cap + 1);
        break;
    }
}

// The hostile entries with the reason each is refused for, as rows of a data table whose
// columns are "entry" (Entry) and "reason" (QString).
inline void add_hostile_rows() {
    QTest::newRow("FIFO") << Entry::Fifo << "not a regular file";
    QTest::newRow("link to /dev/zero") << Entry::DeviceLink << "not a regular file";
    QTest::newRow("directory") << Entry::Directory << "not a regular file";
    QTest::newRow("text file") << Entry::Text << "not an image";
    QTest::newRow("link to a system file") << Entry::SystemLink << "not an image";
    QTest::newRow("over 64 MiB") << Entry::OverCap << "larger than 64 MiB";
}

} // namespace image_entries

Q_DECLARE_METATYPE(image_entries::Entry)
