// A save killed half-way leaves no torn file and no file of its own behind, once the file
// is loaded or saved again.
//
// The kill is made exact rather than timed: this executable puts its own pwrite and rename
// in front of the C library's. In a child armed with a file's inode, the first write of more
// than a page to that file stops after the next page boundary and the child is killed there,
// just as the kernel stops the write of a killed process between two pages; the rename of a
// new file over the original kills the child before it happens, as a kill between naming
// and renaming it does.

#include "external_readers.h"
#include "fixtures.h"
#include "model/audio_file.h"
#include "model/parallel_loader.h"
#include "model/write_journal.h"
#include "model/written_path.h"

#include <QDir>
#include <QJsonArray>
#include <QtTest>

#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <memory>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr qint64 PAGE = 4096;
ino_t cut_writes_to = 0;     // in the child: the inode whose long write is cut by a kill
bool kill_at_rename = false; // in the child: a kill just before a new file replaces the old

} // namespace

extern "C" ssize_t pwrite(int fd, const void* data, size_t length, off_t offset) {
    if (cut_writes_to != 0 && qint64(length) > PAGE) {
        struct stat st {};
        if (::fstat(fd, &st) == 0 && st.st_ino == cut_writes_to) {
            const qint64 through = PAGE - offset % PAGE + PAGE;
            ::syscall(SYS_pwrite64, fd, data, size_t(std::min<qint64>(through, qint64(length))),
                      offset);
            ::raise(SIGKILL);
        }
    }
    return ssize_t(::syscall(SYS_pwrite64, fd, data, length, offset));
}

// The copy-back of a hard-linked file goes through the kernel's copy: cut there the same way.
extern "C" ssize_t copy_file_range(int in, loff_t* in_offset, int out, loff_t* out_offset,
                                   size_t length, unsigned flags) {
    if (cut_writes_to != 0 && qint64(length) > PAGE) {
        struct stat st {};
        if (::fstat(out, &st) == 0 && st.st_ino == cut_writes_to) {
            loff_t from = *in_offset;
            loff_t to = *out_offset;
            ::syscall(SYS_copy_file_range, in, &from, out, &to, size_t(PAGE), 0u);
            ::raise(SIGKILL);
        }
    }
    return ssize_t(::syscall(SYS_copy_file_range, in, in_offset, out, out_offset, length, flags));
}

extern "C" int rename(const char* from, const char* to) {
    if (kill_at_rename)
        ::raise(SIGKILL);
    return int(::syscall(SYS_rename, from, to));
}

namespace {

ino_t inode_of(const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

QStringList folder_entries(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

// Saves `title` and `comment` into `path` in a child process armed as told; true when the
// child was killed, as the arming means it to be.
bool save_in_killed_child(const QString& path, const QString& title, const QString& comment,
                          bool cut_write, bool at_rename) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        cut_writes_to = cut_write ? inode_of(path) : 0;
        kill_at_rename = at_rename;
        try {
            AudioFile f(path);
            f.set_tag("title", title);
            f.set_tag("comment", comment);
            f.save();
        } catch (...) {
            ::_exit(2);
        }
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

QString mutagen_value(const QJsonObject& read, const QStringList& keys) {
    const QJsonObject tags = read.value("tags").toObject();
    for (auto it = tags.begin(); it != tags.end(); ++it)
        for (const QString& k : keys)
            if (it.key().compare(k, Qt::CaseInsensitive) == 0 ||
                it.key().startsWith(k + ":", Qt::CaseInsensitive))
                return it.value().toArray().first().toString();
    return QString();
}

const QStringList TITLE_KEYS = {"TIT2", "title", QString::fromUtf8("\xc2\xa9nam")};
const QStringList COMMENT_KEYS = {"COMM", "comment",
                                  QString::fromUtf8("\xc2\xa9"
                                                    "cmt")};

// A file of `pages` pages whose byte at i is `fill` + i % 7.
QByteArray pattern(qint64 size, char fill) {
    QByteArray out(int(size), fill);
    for (int i = 0; i < out.size(); ++i)
        out[i] = char(fill + i % 7);
    return out;
}

QByteArray journal_of(const QString& path) {
    return companion_path(written_path(path), "journal");
}

} // namespace

class TestKilledSave : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void write_cut_between_pages_is_undone_data();
    void write_cut_between_pages_is_undone();
    void journal_applies_only_to_what_its_save_left_data();
    void journal_applies_only_to_what_its_save_left();
    void leftover_new_file_is_removed_by_the_next_save();
    void copy_back_cut_short_is_finished_by_the_next_load_data();
    void copy_back_cut_short_is_finished_by_the_next_load();
    void a_running_save_is_never_undone();
    void name_too_long_for_a_journal_still_saves();
    void long_names_take_a_save_that_moves_the_audio_data();
    void long_names_take_a_save_that_moves_the_audio();
    void the_window_load_puts_back_a_killed_save_data();
    void the_window_load_puts_back_a_killed_save();
};

void TestKilledSave::write_cut_between_pages_is_undone_data() {
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<bool>("through_link");
    for (const char* fixture : {"tagged.mp3", "tagged.flac", "alac.m4a", "aac.m4a", "tagged.wav"})
        for (const bool link : {false, true})
            QTest::addRow("%s%s", fixture, link ? ", through a link" : "")
                << QString(fixture) << link;
}

// The fault the kill harness found: an in-place write of a tag spanning several pages, cut
// by a kill, left a new title beside the old comment.
void TestKilledSave::write_cut_between_pages_is_undone() {
    QFETCH(QString, fixture);
    QFETCH(bool, through_link);
    fixtures::Workspace ws;
    const QString real = ws.copy(fixture, "song." + QFileInfo(fixture).suffix());
    QString path = real;
    if (through_link) {
        path = ws.file("link." + QFileInfo(fixture).suffix());
        QVERIFY(QFile::link(real, path));
    }
    const QString old_comment(9000, QLatin1Char('o'));
    {
        AudioFile f(path);
        f.set_tag("title", "Old title");
        f.set_tag("comment", old_comment);
        f.save();
    }
    const QByteArray before = fixtures::read(real);
    const ino_t inode = inode_of(real);
    const QStringList entries = folder_entries(ws.root());

    QVERIFY2(save_in_killed_child(path, "New title", QString(9000, QLatin1Char('n')), true, false),
             "the save was not cut: it did not write more than a page in place");
    QCOMPARE(inode_of(real), inode);

    // The next load finds what the killed save left and puts the file back as it was.
    AudioFile again(path);
    QCOMPARE(again.get_tag("title"), QString("Old title"));
    QCOMPARE(again.get_tag("comment"), old_comment);
    QVERIFY2(fixtures::read(real) == before, "the file is not as it was before the killed save");
    QCOMPARE(folder_entries(ws.root()), entries);
    const QJsonObject read = external::mutagen_read(real);
    QVERIFY2(read.value("error").toString().isEmpty(), qPrintable(read.value("error").toString()));
    QCOMPARE(mutagen_value(read, TITLE_KEYS), QString("Old title"));
    QCOMPARE(mutagen_value(read, COMMENT_KEYS), old_comment);

    // And the same save, not killed, goes through.
    again.set_tag("title", "New title");
    again.save();
    QCOMPARE(mutagen_value(external::mutagen_read(real), TITLE_KEYS), QString("New title"));
    QCOMPARE(folder_entries(ws.root()), entries);
}

void TestKilledSave::journal_applies_only_to_what_its_save_left_data() {
    // A file of three pages; the save writes `fresh` over [100, 100 + span) and grows or
    // shrinks the file to `new_size`. `disk` is what the file holds when the journal is
    // found; `expected` what it holds after the roll-back.
    QTest::addColumn<QByteArray>("disk");
    QTest::addColumn<qint64>("new_size");
    QTest::addColumn<bool>("cut_journal");
    QTest::addColumn<bool>("replaced");
    QTest::addColumn<QByteArray>("expected");
    const QByteArray old = pattern(3 * PAGE, 'a');
    const QByteArray fresh = pattern(2 * PAGE, 'n');
    QByteArray half = old;
    half.replace(100, int(PAGE), fresh.left(int(PAGE)));
    QByteArray whole = old;
    whole.replace(100, fresh.size(), fresh);
    QByteArray grown = whole + QByteArray(5000, 'g');
    QByteArray foreign = old;
    foreign[200] = '#';
    QTest::newRow("cut between two pages") << half << 3 * PAGE << false << false << old;
    QTest::newRow("every write done, journal not yet removed")
        << whole << 3 * PAGE << false << false << old;
    QTest::newRow("tail appended, header not yet written")
        << old + QByteArray(5000, 'g') << 3 * PAGE + 5000 << false << false << old;
    QTest::newRow("grown and written") << grown << 3 * PAGE + 5000 << false << false << old;
    QTest::newRow("end cut off") << whole.left(int(2 * PAGE + 500)) << 2 * PAGE + 500 << false
                                 << false << old;
    // Not what its save left: the journal goes, the file stays as it is.
    QTest::newRow("journal cut short: the file was not touched yet")
        << old << 3 * PAGE << true << false << old;
    QTest::newRow("changed by another program since")
        << foreign << 3 * PAGE << false << false << foreign;
    QTest::newRow("replaced since") << whole << 3 * PAGE << false << true << whole;
}

void TestKilledSave::journal_applies_only_to_what_its_save_left() {
    QFETCH(QByteArray, disk);
    QFETCH(qint64, new_size);
    QFETCH(bool, cut_journal);
    QFETCH(bool, replaced);
    QFETCH(QByteArray, expected);
    fixtures::Workspace ws;
    const QString path = ws.file("data.bin");
    const QByteArray old = pattern(3 * PAGE, 'a');
    fixtures::write(path, old);
    {
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR);
        QVERIFY(fd >= 0);
        const qint64 written_to = std::min<qint64>(new_size, 100 + 2 * PAGE);
        std::vector<JournalSpan> spans{
            {100, old.mid(100, int(2 * PAGE)), pattern(2 * PAGE, 'n').left(int(written_to - 100))}};
        if (new_size < old.size())
            spans.push_back({written_to, old.mid(int(written_to)), {}});
        WriteJournal journal(path, written_path(path), fd, old.size(), new_size, spans);
        ::close(fd); // the journal stays, as a kill leaves it
    }
    QVERIFY(QFileInfo::exists(QFile::decodeName(journal_of(path))));
    if (cut_journal)
        QVERIFY(::truncate(journal_of(path).constData(), 60) == 0);
    if (replaced) { // made while the old file still exists, so its inode is another
        fixtures::write(ws.file("other.bin"), disk);
        QVERIFY(QFile::remove(path) && QFile::rename(ws.file("other.bin"), path));
    } else {
        fixtures::write(path, disk);
    }

    QString problem;
    QVERIFY2(roll_back_interrupted_write(path, &problem), qPrintable(problem));
    QVERIFY2(fixtures::read(path) == expected, "the file does not hold what it should");
    QCOMPARE(folder_entries(ws.root()), QStringList{"data.bin"});
}

// A kill between naming the new file and renaming it over the original leaves the new file;
// the next save of that file removes it, and nothing that is not clearly that file's.
void TestKilledSave::leftover_new_file_is_removed_by_the_next_save() {
    fixtures::Workspace ws;
    const QString path = ws.copy("tagged.mp3", "song.mp3");
    const QStringList others = {".song.mp3.corvanel-new.keep", ".other.mp3.corvanel-new",
                                "song.mp3.corvanel-new", ".song.mp3.corvanel-"};
    for (const QString& name : others)
        fixtures::write(ws.file(name), "not ours to remove");
    const QByteArray before = fixtures::read(path);
    QVERIFY2(save_in_killed_child(path, "Big", QString(20000, QLatin1Char('b')), false, true),
             "the save did not go through a new file");
    QCOMPARE(fixtures::read(path), before);
    QStringList expected = others;
    expected << "song.mp3";
    expected.sort();
    const QStringList after_kill = folder_entries(ws.root());
    QCOMPARE(after_kill.size(), expected.size() + 1); // the leftover

    AudioFile f(path);
    f.set_tag("title", "Next save");
    f.save();
    QCOMPARE(folder_entries(ws.root()), expected);
    QCOMPARE(mutagen_value(external::mutagen_read(path), TITLE_KEYS), QString("Next save"));
}

void TestKilledSave::copy_back_cut_short_is_finished_by_the_next_load_data() {
    QTest::addColumn<QString>("fixture");
    // An M4A whose tag comes before its audio: a grown tag moves the audio there.
    for (const char* fixture : {"tagged.mp3", "tagged.flac", "faststart.m4a", "tagged.wav"})
        QTest::addRow("%s", fixture) << QString(fixture);
}

// A hard-linked file's new content is copied back over it; a kill in the middle of that copy
// would leave every name torn. The next load finishes the copy from the complete new file,
// and both names hold the new content, with nothing of the save left beside them.
void TestKilledSave::copy_back_cut_short_is_finished_by_the_next_load() {
    QFETCH(QString, fixture);
    fixtures::Workspace ws;
    const QString suffix = "." + QFileInfo(fixture).suffix();
    const QString path = ws.copy(fixture, "song" + suffix);
    const QString other = ws.file("other" + suffix);
    QVERIFY(::link(QFile::encodeName(path).constData(), QFile::encodeName(other).constData()) == 0);
    const QStringList entries = folder_entries(ws.root());
    const QString comment(30000, QLatin1Char('c'));
    QVERIFY2(save_in_killed_child(path, "Copied back", comment, true, false),
             "the copy-back was not cut");

    AudioFile again(path);
    QCOMPARE(again.get_tag("title"), QString("Copied back"));
    QCOMPARE(again.get_tag("comment"), comment);
    QCOMPARE(fixtures::read(other), fixtures::read(path));
    QCOMPARE(folder_entries(ws.root()), entries);
    const QJsonObject read = external::mutagen_read(other);
    QVERIFY2(read.value("error").toString().isEmpty(), qPrintable(read.value("error").toString()));
    QCOMPARE(mutagen_value(read, TITLE_KEYS), QString("Copied back"));
}

// A journal or a new file that another save holds right now is its own: a save of the same
// file is refused with a reason and changes nothing, and a load reads the file as it is.
void TestKilledSave::a_running_save_is_never_undone() {
    fixtures::Workspace ws;
    const QString path = ws.copy("tagged.mp3", "song.mp3");
    const QByteArray before = fixtures::read(path);
    for (const bool journal : {true, false}) {
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
        QVERIFY(fd >= 0);
        std::unique_ptr<WriteJournal> held;
        int held_new = -1;
        if (journal) {
            held = std::make_unique<WriteJournal>(path, written_path(path), fd, before.size(),
                                                  before.size(), std::vector<JournalSpan>{});
        } else {
            const QByteArray name = companion_path(written_path(path), "new");
            held_new = ::open(name.constData(), O_CREAT | O_RDWR, 0600);
            QVERIFY(held_new >= 0 && ::flock(held_new, LOCK_EX) == 0);
        }
        AudioFile f(path);
        f.set_tag("title", "Second program");
        QString error;
        try {
            f.save();
        } catch (const AudioFileError& e) {
            error = e.text;
        }
        QVERIFY2(error.contains("being saved by another program"), qPrintable(error));
        QCOMPARE(fixtures::read(path), before);
        ::close(fd);
        if (held_new >= 0)
            ::close(held_new);
        held.reset();
        QFile::remove(QFile::decodeName(companion_path(written_path(path), "journal")));
        QFile::remove(QFile::decodeName(companion_path(written_path(path), "new")));
    }
}

void TestKilledSave::long_names_take_a_save_that_moves_the_audio_data() {
    QTest::addColumn<int>("length");
    for (const int length : {240, 250, 255})
        QTest::addRow("%d bytes", length) << length;
}

// A name of up to 255 bytes (the rename tool makes such names) leaves no room for the new
// file's longer hidden name: a save that moves the audio still goes through, and leaves
// nothing of its own beside the file.
void TestKilledSave::long_names_take_a_save_that_moves_the_audio() {
    QFETCH(int, length);
    fixtures::Workspace ws;
    const QString name = QString(length - 4, QLatin1Char('x')) + ".mp3";
    const QString path = ws.copy("tagged.mp3", name);
    AudioFile f(path);
    f.set_tag("title", "Moved");
    f.set_tag("comment", QString(20000, QLatin1Char('m')));
    try {
        f.save();
    } catch (const AudioFileError& e) {
        QFAIL(qPrintable(e.text));
    }
    QCOMPARE(mutagen_value(external::mutagen_read(path), TITLE_KEYS), QString("Moved"));
    QCOMPARE(folder_entries(ws.root()), QStringList{name});
}

// A name within a byte or two of the system's limit once left no room for the journal's
// longer name; it has one under a digest of the name now, and the save goes in place.
void TestKilledSave::name_too_long_for_a_journal_still_saves() {
    fixtures::Workspace ws;
    const QString name = QString(250, QLatin1Char('x')) + ".mp3";
    const QString path = ws.file(name);
    {
        // Under a short name, which has room for the new file that leaves room in the tag.
        AudioFile f(ws.copy("tagged.mp3", "short.mp3"));
        f.set_tag("title", "Room left");
        f.set_tag("comment", QString(9000, QLatin1Char('o')));
        f.save();
    }
    QVERIFY(QFile::rename(ws.file("short.mp3"), path));
    const ino_t inode = inode_of(path);
    AudioFile f(path);
    f.set_tag("title", "Long name");
    f.set_tag("comment", QString(9000, QLatin1Char('n')));
    try {
        f.save();
    } catch (const AudioFileError& e) {
        QFAIL(qPrintable(e.text));
    }
    QCOMPARE(inode_of(path), inode);
    QCOMPARE(mutagen_value(external::mutagen_read(path), TITLE_KEYS), QString("Long name"));
    QCOMPARE(folder_entries(ws.root()), QStringList{name});
}

void TestKilledSave::the_window_load_puts_back_a_killed_save_data() {
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<bool>("link_elsewhere");
    for (const char* fixture : {"tagged.mp3", "tagged.flac", "aac.m4a", "tagged.wav"})
        for (const bool link : {false, true})
            QTest::addRow("%s%s", fixture, link ? ", through a link from another folder" : "")
                << QString(fixture) << link;
}

// The window's load lists each folder once to learn which files need no look for a journal;
// a file that has one, among files that have none, or reached through a link whose folder
// holds no journal at all, is still put back before it is read.
void TestKilledSave::the_window_load_puts_back_a_killed_save() {
    QFETCH(QString, fixture);
    QFETCH(bool, link_elsewhere);
    fixtures::Workspace ws;
    const QString suffix = "." + QFileInfo(fixture).suffix();
    QVERIFY(QDir(ws.root()).mkpath("songs") && QDir(ws.root()).mkpath("links"));
    const QString real = ws.copy(fixture, "songs/song" + suffix);
    const QString before_it = ws.copy(fixture, "songs/a" + suffix);
    const QString after_it = ws.copy(fixture, "songs/z" + suffix);
    QString path = real;
    if (link_elsewhere) {
        path = ws.file("links/song" + suffix);
        QVERIFY(QFile::link(real, path));
    }
    const QString old_comment(9000, QLatin1Char('o'));
    {
        AudioFile f(real);
        f.set_tag("title", "Old title");
        f.set_tag("comment", old_comment);
        f.save();
    }
    const QByteArray before = fixtures::read(real);
    QVERIFY2(save_in_killed_child(path, "New title", QString(9000, QLatin1Char('n')), true, false),
             "the save was not cut: it did not write more than a page in place");
    QVERIFY(QFileInfo::exists(QFile::decodeName(journal_of(real))));

    const QStringList paths{before_it, path, after_it};
    QVector<QString> titles(paths.size());
    ParallelLoader::Options options;
    options.threads = 2;
    const int handed = ParallelLoader::run(paths, options, [&](int index, LoadResult& result) {
        titles[index] = result.file ? result.file->get_tag("title") : result.error;
    });
    QCOMPARE(handed, 3);
    QCOMPARE(titles[1], QString("Old title"));
    QVERIFY2(fixtures::read(real) == before, "the file is not as it was before the killed save");
    QCOMPARE(folder_entries(ws.file("songs")),
             (QStringList{"a" + suffix, "song" + suffix, "z" + suffix}));
    QCOMPARE(mutagen_value(external::mutagen_read(real), COMMENT_KEYS), old_comment);
}

QTEST_MAIN(TestKilledSave)
#include "test_killed_save.moc"
