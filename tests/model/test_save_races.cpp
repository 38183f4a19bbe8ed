// Saves of one file that meet: a second save of a file waits for the first and then writes
// on top of it, or gives up with a reason; another program's rewrite between a save's read
// and its write is kept under the save's own change. Each case with real processes or real
// writes between the save's steps.

#include "fixtures.h"
#include "model/audio_file.h"
#include "model/disk_io.h"
#include "model/save_lock.h"

#include <QElapsedTimer>
#include <QtTest>

#include <fcntl.h>
#include <functional>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const char* const FILES[][2] = {
    {"mp3", "tagged.mp3"}, {"wav", "tagged.wav"}, {"flac", "tagged.flac"}, {"m4a", "aac.m4a"}};

// Another program's lock on `path` for `ms` milliseconds, in a child process; returns its
// pid once the lock is held.
pid_t hold_lock(const QString& path, int ms) {
    int ready[2];
    if (::pipe(ready) != 0)
        return -1;
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
        if (fd < 0 || ::flock(fd, LOCK_EX) != 0)
            ::_exit(1);
        (void)!::write(ready[1], "x", 1);
        ::usleep(useconds_t(ms) * 1000);
        ::_exit(0);
    }
    char c = 0;
    ::close(ready[1]);
    (void)!::read(ready[0], &c, 1);
    ::close(ready[0]);
    return pid;
}

// Runs `work` in a child process; true when it exited with 0.
pid_t in_child(const std::function<int()>& work) {
    const pid_t pid = ::fork();
    if (pid == 0)
        ::_exit(work());
    return pid;
}

bool exited_ok(pid_t pid) {
    int status = 0;
    return ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

QString save_error(AudioFile& f) {
    try {
        f.save();
    } catch (const AudioFileError& e) {
        return e.text;
    }
    return QString();
}

// Another program that rewrites a same-size part of the file just before a commit compares
// the file with what its save read, and sets the modification time back, as copying tools
// and some taggers do: only the change time shows the rewrite.
class SameSizeRewrite : public DiskIo {
public:
    SameSizeRewrite(QByteArray from, QByteArray to) : _from(from), _to(to) {}
    void committing(const QByteArray& real) override {
        if (_done)
            return;
        _done = true;
        QFile f(QFile::decodeName(real));
        struct stat st {};
        ::stat(real.constData(), &st);
        QVERIFY(f.open(QIODevice::ReadWrite));
        const QByteArray bytes = f.readAll();
        // ID3 frames may hold the text in UTF-16.
        const auto utf16 = [](const QByteArray& latin) {
            QByteArray out;
            for (const char c : latin)
                out.append(c).append('\0');
            return out;
        };
        const bool wide = !bytes.contains(_from);
        const int at = bytes.indexOf(wide ? utf16(_from) : _from);
        QVERIFY(at >= 0);
        f.seek(at);
        f.write(wide ? utf16(_to) : _to);
        f.close();
        const struct timespec times[2] = {st.st_atim, st.st_mtim};
        ::utimensat(AT_FDCWD, real.constData(), times, 0);
        found = true;
    }
    bool found = false;

private:
    QByteArray _from;
    QByteArray _to;
    bool _done = false;
};

} // namespace

class TestSaveRaces : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cleanup() {
        SaveLock::set_wait_ms(5000);
        set_disk_io(nullptr);
    }

    void a_second_save_waits_for_the_first_data() {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<int>("held_ms");
        QTest::addColumn<bool>("saved");
        for (const auto& file : FILES) {
            QTest::addRow("%s released in time", file[0]) << file[1] << 300 << true;
            QTest::addRow("%s held too long", file[0]) << file[1] << 20000 << false;
        }
    }

    // Another save holds the file's lock: this one waits, and writes once it is free, or
    // gives up past the wait with the reason and nothing written.
    void a_second_save_waits_for_the_first() {
        QFETCH(QString, fixture);
        QFETCH(int, held_ms);
        QFETCH(bool, saved);
        fixtures::Workspace ws;
        const QString name = "song." + fixture.section('.', 1);
        const QString path = ws.copy(fixture, name);
        const QByteArray before = fixtures::read(path);
        SaveLock::set_wait_ms(1500);
        AudioFile f(path);
        f.set_tag("title", "Second save");
        const pid_t holder = hold_lock(path, held_ms);
        QVERIFY(holder > 0);
        QElapsedTimer waited;
        waited.start();
        const QString error = save_error(f);
        if (!saved)
            ::kill(holder, SIGKILL);
        ::waitpid(holder, nullptr, 0);
        if (saved) {
            QVERIFY2(error.isEmpty(), qPrintable(error));
            QVERIFY(waited.elapsed() >= 250);
            QCOMPARE(AudioFile(path).get_tag("title"), QString("Second save"));
        } else {
            QCOMPARE(error, name + " is being saved by another program");
            QCOMPARE(fixtures::read(path), before);
        }
    }

    void two_programs_saving_at_once_keep_both_changes_data() {
        QTest::addColumn<QString>("fixture");
        for (const auto& file : FILES)
            QTest::addRow("%s", file[0]) << file[1];
    }

    // Two processes save one file over and over, each its own tag: every save of each lands,
    // so the last values of both are there, and the tags neither touched stay.
    void two_programs_saving_at_once_keep_both_changes() {
        QFETCH(QString, fixture);
        fixtures::Workspace ws;
        const QString path = ws.copy(fixture, "song." + fixture.section('.', 1));
        const QString artist = AudioFile(path).get_tag("artist");
        constexpr int ROUNDS = 40;
        const auto saver = [&](const char* key, const char* who) {
            return [=] {
                for (int i = 0; i < ROUNDS; ++i) {
                    AudioFile f(path);
                    f.set_tag(key, QString("%1 %2").arg(who).arg(i));
                    if (!save_error(f).isEmpty())
                        return 1;
                }
                return 0;
            };
        };
        const pid_t a = in_child(saver("title", "A"));
        const pid_t b = in_child(saver("album", "B"));
        QVERIFY(exited_ok(a));
        QVERIFY(exited_ok(b));
        const AudioFile after(path);
        QCOMPARE(after.get_tag("title"), QString("A %1").arg(ROUNDS - 1));
        QCOMPARE(after.get_tag("album"), QString("B %1").arg(ROUNDS - 1));
        QCOMPARE(after.get_tag("artist"), artist);
    }

    void another_programs_rewrite_during_a_save_is_kept_data() {
        QTest::addColumn<QString>("fixture");
        for (const auto& file : FILES)
            QTest::addRow("%s", file[0]) << file[1];
    }

    // Between the save's read and its write another program changes the title in place,
    // same size and same modification time: the save is made again on that content, so the
    // file holds the other program's title and this save's album. The album is long enough
    // to move the audio, so that the whole new file is written from what the save read.
    void another_programs_rewrite_during_a_save_is_kept() {
        QFETCH(QString, fixture);
        fixtures::Workspace ws;
        const QString path = ws.copy(fixture, "song." + fixture.section('.', 1));
        {
            AudioFile f(path);
            f.set_tag("title", "Old Title");
            QVERIFY(save_error(f).isEmpty());
        }
        AudioFile f(path);
        const QString album(20000, QLatin1Char('m'));
        f.set_tag("album", album);
        SameSizeRewrite other("Old Title", "New Title");
        set_disk_io(&other);
        const QString error = save_error(f);
        set_disk_io(nullptr);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QVERIFY(other.found);
        const AudioFile after(path);
        QCOMPARE(after.get_tag("title"), QString("New Title"));
        QCOMPARE(after.get_tag("album"), album);
    }
};

QTEST_MAIN(TestSaveRaces)
#include "test_save_races.moc"
