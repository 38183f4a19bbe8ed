// A power cut at any moment of a save written in place leaves each file, once loaded again,
// either as it was or as it was meant to be: never torn. The cut is simulated exactly: the
// saves run in a child process whose disk calls go through a recording layer; at its n-th
// call the "power" goes: every write not yet synced is lost except its first page (a disk
// writes pages back in any order), a journal whose bytes were never synced is lost with
// them, and the child stops there. Every n is tried, for a single save and for a run of the
// apply loop, which syncs its files in groups.

#include "edit/apply_loop.h"
#include "fixtures.h"
#include "model/commit_group.h"
#include "model/disk_io.h"
#include "model/written_path.h"

#include <QtTest>

#include <fcntl.h>
#include <map>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr qint64 PAGE = 4096;
constexpr int FINISHED = 3; // the child's exit code when the save ended before the cut

struct Unsynced {
    ino_t ino;
    qint64 at;
    qint64 length;
    QByteArray old; // what the write covered, as far as the file reached
    qint64 old_size;
};

class PowerCut : public DiskIo {
public:
    PowerCut(int cut_at, QStringList files) : _cut_at(cut_at), _files(std::move(files)) {}

    bool write(int fd, const char* data, qint64 length, qint64 offset) override {
        std::lock_guard<std::mutex> lock(_mutex);
        step();
        struct stat st {};
        ::fstat(fd, &st);
        // The bytes the write covers, read through a descriptor of our own: the save's may
        // be open for writing only.
        const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
        const int reader = ::open(self.constData(), O_RDONLY);
        QByteArray old(int(length), '\0');
        const ssize_t got = reader >= 0 ? ::pread(reader, old.data(), size_t(length), offset) : 0;
        old.resize(int(std::max<ssize_t>(got, 0)));
        if (reader >= 0)
            ::close(reader);
        _unsynced.push_back(Unsynced{st.st_ino, offset, length, old, qint64(st.st_size)});
        return DiskIo::write(fd, data, length, offset);
    }
    bool truncate(int fd, qint64 length) override {
        std::lock_guard<std::mutex> lock(_mutex);
        step();
        return DiskIo::truncate(fd, length);
    }
    bool sync_data(int fd) override {
        forget(fd);
        return DiskIo::sync_data(fd);
    }
    bool sync_file(int fd) override {
        forget(fd);
        return DiskIo::sync_file(fd);
    }
    bool sync_fs(int fd) override {
        std::lock_guard<std::mutex> lock(_mutex);
        step();
        _unsynced.clear();
        return DiskIo::sync_fs(fd);
    }
    bool remove(const char* path) override {
        std::lock_guard<std::mutex> lock(_mutex);
        step();
        return DiskIo::remove(path);
    }

private:
    // The writes to the file `fd` are on disk once its sync returns.
    void forget(int fd) {
        std::lock_guard<std::mutex> lock(_mutex);
        step();
        struct stat st {};
        ::fstat(fd, &st);
        _unsynced.erase(std::remove_if(_unsynced.begin(), _unsynced.end(),
                                       [&](const Unsynced& u) { return u.ino == st.st_ino; }),
                        _unsynced.end());
    }

    void step() {
        if (++_steps == _cut_at)
            cut();
    }

    // The power goes: what was not synced is lost, but for the first page of each write.
    void cut() {
        std::map<ino_t, QByteArray> names;
        for (const QString& f : _files) {
            const QByteArray real = written_path(f);
            for (const QByteArray& name : {real, companion_path(real, "journal")}) {
                struct stat st {};
                if (::stat(name.constData(), &st) == 0)
                    names[st.st_ino] = name;
            }
        }
        for (auto it = _unsynced.rbegin(); it != _unsynced.rend(); ++it) {
            const auto name = names.find(it->ino);
            if (name == names.end())
                continue; // a file already gone
            if (name->second.endsWith(".corvanel-journal")) {
                ::unlink(name->second.constData()); // its bytes never reached the disk
                continue;
            }
            const int fd = ::open(name->second.constData(), O_WRONLY);
            const qint64 kept = PAGE - it->at % PAGE;
            if (kept < it->old.size())
                (void)!::pwrite(fd, it->old.constData() + kept, size_t(it->old.size() - kept),
                                it->at + kept);
            if (it->at + it->length > it->old_size)
                (void)!::ftruncate(
                    fd, std::max(it->old_size, std::min(it->at + kept, it->at + it->length)));
            ::close(fd);
        }
        ::_exit(0);
    }

    std::mutex _mutex;
    int _steps = 0;
    int _cut_at;
    QStringList _files;
    std::vector<Unsynced> _unsynced;
};

// Copies of `fixture`, each with a long comment, so that a change of that comment is written
// in place and covers several pages.
std::vector<std::unique_ptr<AudioFile>> prepared(fixtures::Workspace& ws, const QString& fixture,
                                                 int count) {
    std::vector<std::unique_ptr<AudioFile>> files;
    for (int i = 0; i < count; ++i) {
        const QString path = ws.copy(fixture, QString("%1.%2").arg(i).arg(fixture.section('.', 1)));
        AudioFile f(path);
        f.set_tag("comment", QString(12000, QLatin1Char('x')));
        f.save();
        files.push_back(std::make_unique<AudioFile>(path));
    }
    return files;
}

void save_all(const std::vector<std::unique_ptr<AudioFile>>& files, int jobs) {
    const QString comment(12000, QLatin1Char('y'));
    if (jobs == 0) { // the single-file save, outside the apply loop
        files.front()->set_tag("comment", comment);
        files.front()->save();
        return;
    }
    std::vector<FileChange> plan;
    for (const auto& f : files)
        plan.push_back(FileChange(f.get(), {{"comment", comment}}));
    ApplyOptions options;
    options.jobs = jobs;
    const ApplyResult result = apply_plan(plan, options);
    if (!result.ok())
        qFatal("%s", qPrintable(result.errors.join('\n')));
}

QByteArray contents(const std::vector<std::unique_ptr<AudioFile>>& files, int i) {
    return fixtures::read(files[size_t(i)]->filepath);
}

} // namespace

class TestPowerCut : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void a_cut_leaves_every_file_old_or_new_data() {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<int>("jobs");
        QTest::addColumn<int>("files");
        for (const char* fixture : {"tagged.mp3", "tagged.flac"}) {
            QTest::addRow("%s single save", fixture) << fixture << 0 << 1;
            QTest::addRow("%s group, one thread", fixture) << fixture << 1 << 3;
            QTest::addRow("%s group, two threads", fixture) << fixture << 2 << 4;
        }
        QTest::addRow("tagged.mp3 group, a sync per file") << "tagged.mp3" << -1 << 3;
    }

    void a_cut_leaves_every_file_old_or_new() {
        QFETCH(QString, fixture);
        QFETCH(int, jobs);
        QFETCH(int, files);
        CommitGroup::set_sync(jobs < 0 ? GroupSync::EachFile : GroupSync::FileSystem);
        jobs = std::abs(jobs);
        // What each file holds before and after an uninterrupted save.
        fixtures::Workspace model;
        auto expected = prepared(model, fixture, files);
        std::vector<QByteArray> old_bytes;
        for (int i = 0; i < files; ++i)
            old_bytes.push_back(contents(expected, i));
        save_all(expected, jobs);
        int cuts = 0;
        for (int cut_at = 1;; ++cut_at) {
            QVERIFY2(cut_at < 500, "the saves never ended");
            fixtures::Workspace ws;
            auto saved = prepared(ws, fixture, files);
            QStringList paths;
            for (const auto& f : saved)
                paths << f->filepath;
            const pid_t pid = ::fork();
            if (pid == 0) {
                PowerCut io(cut_at, paths);
                set_disk_io(&io);
                save_all(saved, jobs);
                set_disk_io(nullptr);
                ::_exit(FINISHED);
            }
            int status = 0;
            QCOMPARE(::waitpid(pid, &status, 0), pid);
            QVERIFY(WIFEXITED(status));
            // The machine starts again: each file is loaded, which finishes what a journal
            // says, and must be whole.
            for (int i = 0; i < files; ++i) {
                AudioFile again(paths[i]);
                const QByteArray now = fixtures::read(paths[i]);
                const bool old_or_new = now == old_bytes[size_t(i)] || now == contents(expected, i);
                QVERIFY2(
                    old_or_new,
                    qPrintable(QString("file %1 torn by a cut at step %2").arg(i).arg(cut_at)));
                QVERIFY(!QFile::exists(
                    QFile::decodeName(companion_path(written_path(paths[i]), "journal"))));
            }
            if (WEXITSTATUS(status) == FINISHED)
                break;
            ++cuts;
        }
        QVERIFY(cuts > 0);
        CommitGroup::set_sync(GroupSync::FileSystem);
    }
};

QTEST_MAIN(TestPowerCut)
#include "test_power_cut.moc"
