// A save that moves the audio writes a new file; the file must keep everything but its
// content: extended attributes (ACLs among them), chattr flags and its owner, also when the
// saving user could not give a new file that owner. And a file nobody may write says why.

#include "fixtures.h"
#include "model/audio_file.h"

#include <QtTest>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

const QString BIG(20000, QLatin1Char('b')); // never fits: the audio moves

QByteArray name_of(const QString& path) {
    return QFile::encodeName(path);
}

QByteArray attribute(const QString& path, const char* name) {
    QByteArray value(4096, '\0');
    const ssize_t n = ::getxattr(name_of(path).constData(), name, value.data(), value.size());
    return n < 0 ? QByteArray() : value.left(int(n));
}

int flags(const QString& path) {
    const int fd = ::open(name_of(path).constData(), O_RDONLY);
    int value = 0;
    ::ioctl(fd, FS_IOC_GETFLAGS, &value);
    ::close(fd);
    return value;
}

bool set_flags(const QString& path, int value) {
    const int fd = ::open(name_of(path).constData(), O_RDONLY);
    const bool ok = fd >= 0 && ::ioctl(fd, FS_IOC_SETFLAGS, &value) == 0;
    ::close(fd);
    return ok;
}

// An access ACL as the kernel stores it: owner rw, user 1234 r, group r, mask rw, other r.
QByteArray acl() {
    QByteArray out;
    const auto put = [&](quint32 v, int n) {
        for (int i = 0; i < n; ++i)
            out.append(char((v >> (8 * i)) & 0xFF));
    };
    put(2, 4); // version
    const quint32 entries[][3] = {{0x01, 6, quint32(-1)},
                                  {0x02, 4, 1234},
                                  {0x04, 4, quint32(-1)},
                                  {0x10, 6, quint32(-1)},
                                  {0x20, 4, quint32(-1)}};
    for (const auto& e : entries) {
        put(e[0], 2);
        put(e[1], 2);
        put(e[2], 4);
    }
    return out;
}

QString save(const QString& path, const QString& title) {
    AudioFile f(path);
    f.set_tag("title", title);
    f.set_tag("comment", BIG);
    try {
        f.save();
    } catch (const AudioFileError& e) {
        return e.text;
    }
    return QString();
}

} // namespace

class TestKeptAttributes : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void a_new_file_keeps_what_the_old_one_had_data() {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QString>("what");
        for (const char* fixture : {"tagged.mp3", "tagged.flac", "aac.m4a", "tagged.wav"})
            for (const char* what : {"xattr", "acl", "nodump"})
                QTest::addRow("%s, %s", fixture, what) << fixture << what;
    }

    void a_new_file_keeps_what_the_old_one_had() {
        QFETCH(QString, fixture);
        QFETCH(QString, what);
        fixtures::Workspace ws;
        const QString path = ws.copy(fixture, "song." + fixture.section('.', 1));
        const QByteArray name = name_of(path);
        const QByteArray value = what == "acl" ? acl() : QByteArray("kept");
        const char* key = what == "acl" ? "system.posix_acl_access" : "user.corvanel-test";
        if (what == "nodump") {
            if (!set_flags(path, flags(path) | FS_NODUMP_FL))
                QSKIP("the file system here has no file flags");
        } else if (::setxattr(name.constData(), key, value.constData(), size_t(value.size()), 0) !=
                   0) {
            QSKIP("the file system here takes no such extended attribute");
        }
        const QString error = save(path, "Moved");
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(AudioFile(path).get_tag("comment"), BIG);
        if (what == "nodump")
            QVERIFY(flags(path) & FS_NODUMP_FL);
        else
            QCOMPARE(attribute(path, key), value);
    }

    // The file belongs to someone else and the saving user may only write it: a new file
    // would be the saver's, so the file's own inode takes the new content.
    void a_file_of_another_owner_keeps_its_owner() {
        if (::geteuid() != 0)
            QSKIP("needs root to hand the file to another user");
        fixtures::Workspace ws;
        const QString path = ws.copy("tagged.mp3", "song.mp3");
        QVERIFY(::chmod(name_of(ws.root()).constData(), 0777) == 0);
        QVERIFY(::chown(name_of(path).constData(), 4321, 4321) == 0);
        QVERIFY(::chmod(name_of(path).constData(), 0666) == 0);
        const pid_t pid = ::fork();
        if (pid == 0) {
            if (::setgid(65534) != 0 || ::setuid(65534) != 0)
                ::_exit(3);
            ::_exit(save(path, "By another user").isEmpty() ? 0 : 1);
        }
        int status = 0;
        QCOMPARE(::waitpid(pid, &status, 0), pid);
        QVERIFY(WIFEXITED(status));
        QCOMPARE(WEXITSTATUS(status), 0);
        struct stat st {};
        QVERIFY(::stat(name_of(path).constData(), &st) == 0);
        QCOMPARE(int(st.st_uid), 4321);
        QCOMPARE(int(st.st_gid), 4321);
        QCOMPARE(int(st.st_mode & 07777), 0666);
        QCOMPARE(AudioFile(path).get_tag("title"), QString("By another user"));
    }

    // chattr +i: nobody, root included, may write the file, and the save says so.
    void an_immutable_file_says_so() {
        fixtures::Workspace ws;
        const QString path = ws.copy("tagged.mp3", "song.mp3");
        if (::geteuid() != 0 || !set_flags(path, flags(path) | FS_IMMUTABLE_FL))
            QSKIP("needs root and a file system with file flags");
        const QByteArray before = fixtures::read(path);
        const QString error = save(path, "Never");
        set_flags(path, flags(path) & ~FS_IMMUTABLE_FL);
        QCOMPARE(error, QString("Immutable file (chattr +i): '%1'").arg(path));
        QCOMPARE(fixtures::read(path), before);
    }
};

QTEST_GUILESS_MAIN(TestKeptAttributes)
#include "test_kept_attributes.moc"
