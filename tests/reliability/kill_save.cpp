// corvanel-kill-test [--runs N] [--files N] [--seed N] [--dir DIR] [--no-ffmpeg]
//
// Kills a batch save at random moments and checks what every file holds afterwards.
//
// A folder of files made from the fixtures (all four formats) is saved again and again by a
// child process that loads them and runs one plan through apply_plan, as any command that
// writes many files does. Every run writes values of its own: a title and artist naming
// the run on every file; on a third of the files also a comment that grows by a few
// kilobytes each run, and on another third a cover that grows likewise, so those files
// outgrow their padding every time and are rewritten, while the rest fit where they are.
// The parent kills the child with SIGKILL at a random moment of the save and checks each
// file: it loads (a load undoes a save that was killed in the middle of an in-place write,
// and the harness counts how often it found one to undo); its title, artist, comment and
// cover all belong to one run, the last one or the killed one; a file that holds the last
// run's values is byte for byte what it was after that run; its audio bytes (see
// audio_payload.h) equal the original's. Nothing new may lie in the folder, except the new
// file of a save killed just before its rename, and that one only until the next save of
// its file. A broken file is reported and put back, so the runs go on. After the last run
// one more save runs to its end, and then every file's decoded audio is compared with the
// original's through ffmpeg. Files of two kinds may have their saves refused (see may_refuse);
// such a file must stay byte for byte as it was.

#include "audio_payload.h"
#include "edit/apply_loop.h"
#include "fixtures.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const char* const SOURCES[] = {"tagged.mp3",     "tagged.wav",     "tagged.flac",   "aac.m4a",
                               "untagged.mp3",   "untagged.wav",   "untagged.flac", "alac.m4a",
                               "id3v1.mp3",      "info.wav",       "tagged.flac",   "untagged.m4a",
                               "tagged_v24.mp3", "upper_id3.wav",  "untagged.flac", "aac.m4a",
                               "fragmented.m4a", "double_id3.wav", "zero_tail.wav"};
constexpr int SOURCE_COUNT = int(sizeof(SOURCES) / sizeof(SOURCES[0]));

// Files whose saves are refused with the file untouched: a fragmented MP4 whose tags outgrow
// their room, a WAV with two different ID3 tags. A refusal of any other file is a failure.
bool may_refuse(const QString& source) {
    return source == "fragmented.m4a" || source == "double_id3.wav";
}

enum class Kind { Fits, Comment, Cover };
const char* kind_name(Kind k) {
    return k == Kind::Fits ? "tags fit" : k == Kind::Comment ? "comment grows" : "cover grows";
}

struct Target {
    QString name;
    QString source;
    Kind kind = Kind::Fits;
};

std::vector<Target> targets(int count) {
    std::vector<Target> out;
    for (int i = 0; i < count; ++i) {
        const QString source = SOURCES[i % SOURCE_COUNT];
        const QString ext = source.mid(source.lastIndexOf('.'));
        out.push_back({QString("file_%1%2").arg(i, 4, 10, QLatin1Char('0')).arg(ext), source,
                       Kind((i / 4) % 3)});
    }
    return out;
}

// The values of run `run`. Growth per run beats TagLib's padding (1 KiB for ID3v2, 4 KiB
// for FLAC) so that every run of a growing file moves its audio.
QString title_of(int run, int i) {
    return QString("Run %1 file %2")
        .arg(run, 4, 10, QLatin1Char('0'))
        .arg(i, 4, 10, QLatin1Char('0'));
}
QString artist_of(int run) {
    return QString("Artist of run %1").arg(run, 4, 10, QLatin1Char('0'));
}
QString comment_of(int run) {
    return QString("Comment of run %1 ").arg(run, 4, 10, QLatin1Char('0')) +
           QString(4600 * run, QLatin1Char(char('a' + run % 26)));
}
QByteArray cover_of(int run) {
    static const QByteArray jpeg = fixtures::read(fixtures::path("cover.jpg"));
    return jpeg + QByteArray(4600 * run + 1, char(run % 251));
}

int run_of_title(const QString& title) {
    if (!title.startsWith("Run "))
        return -1;
    bool ok = false;
    const int run = title.mid(4, 4).toInt(&ok);
    return ok ? run : -1;
}

void say(const char* line) {
    const size_t n = std::strlen(line);
    if (::write(STDOUT_FILENO, line, n) < 0) {
    }
}

// The child: loads the folder and saves every file through the apply loop.
int save_child(const QString& dir, int run, int count) {
    const std::vector<Target> all = targets(count);
    std::vector<std::unique_ptr<AudioFile>> files;
    for (const Target& t : all) {
        try {
            files.push_back(std::make_unique<AudioFile>(QDir(dir).filePath(t.name)));
        } catch (const AudioFileError& e) {
            // Reported by the parent's check; the plan goes on without it.
            std::fprintf(stderr, "%s\n", qPrintable(e.text));
            files.push_back(nullptr);
        }
    }
    std::vector<FileChange> plan;
    for (size_t i = 0; i < all.size(); ++i) {
        if (!files[i])
            continue;
        FileChange c{files[i].get(),
                     {{"title", title_of(run, int(i))}, {"artist", artist_of(run)}},
                     std::nullopt,
                     {}};
        if (all[i].kind == Kind::Comment)
            c.tags.emplace_back("comment", comment_of(run));
        if (all[i].kind == Kind::Cover)
            c.cover = CoverEdit{cover_of(run), true};
        plan.push_back(std::move(c));
    }
    ApplyOptions options;
    options.reload_after_save = false;
    options.after_each = [](AudioFile& f, bool ok) {
        say(qPrintable(QString("%1 %2\n").arg(ok ? "done" : "fail", f.filename)));
    };
    QElapsedTimer timer;
    timer.start();
    say("saving\n");
    const ApplyResult result = apply_plan(plan, options);
    say(qPrintable(QString("took %1\n").arg(timer.nsecsElapsed() / 1000)));
    for (const QString& e : result.errors)
        std::fprintf(stderr, "%s\n", qPrintable(e));
    return result.ok() ? 0 : 1;
}

struct Outcome {
    bool killed = false;
    int finished = 0;          // files the child reported as treated
    std::set<QString> refused; // of those, the ones whose save failed
    qint64 save_micros = -1;   // when it was not killed
};

// Starts the child, waits until it begins saving, kills it after `delay_micros`.
Outcome run_child(const QString& self, const QString& dir, int run, int count,
                  qint64 delay_micros) {
    int fds[2];
    if (::pipe(fds) != 0)
        qFatal("pipe failed");
    const pid_t pid = ::fork();
    if (pid < 0)
        qFatal("fork failed");
    if (pid == 0) {
        ::dup2(fds[1], STDOUT_FILENO);
        ::close(fds[0]);
        ::close(fds[1]);
        const QByteArray exe = QFile::encodeName(self);
        const QByteArray d = QFile::encodeName(dir);
        const QByteArray r = QByteArray::number(run);
        const QByteArray n = QByteArray::number(count);
        ::execl(exe.constData(), exe.constData(), "--save-child", d.constData(), r.constData(),
                n.constData(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(fds[1]);
    QByteArray text;
    char buf[4096];
    while (!text.contains("saving\n")) {
        const ssize_t n = ::read(fds[0], buf, sizeof buf);
        if (n <= 0)
            break;
        text.append(buf, int(n));
    }
    if (delay_micros >= 0) {
        timespec ts{time_t(delay_micros / 1000000), long(delay_micros % 1000000) * 1000};
        ::nanosleep(&ts, nullptr);
        ::kill(pid, SIGKILL); // a zombie until reaped below, so the id cannot be reused
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;)
        text.append(buf, int(n));
    ::close(fds[0]);
    Outcome out;
    out.killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    for (const QByteArray& line : text.split('\n')) {
        if (line.startsWith("done ") || line.startsWith("fail "))
            ++out.finished;
        if (line.startsWith("fail "))
            out.refused.insert(QString::fromUtf8(line.mid(5)));
        if (line.startsWith("took "))
            out.save_micros = line.mid(5).toLongLong();
    }
    return out;
}

QString ffmpeg_md5(const QString& path) {
    QProcess p;
    p.start("ffmpeg", {"-v", "error", "-i", path, "-map", "0:a", "-f", "md5", "-"});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return QString("error: ") + QString::fromUtf8(p.readAllStandardError()).trimmed();
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

struct Failure {
    int count = 0;
    QString example;
};

class Harness {
public:
    Harness(const QString& base, int files, quint32 seed, bool use_ffmpeg)
        : _work(base + "/work"), _pristine(base + "/pristine"), _all(targets(files)), _rng(seed),
          _ffmpeg(use_ffmpeg) {}

    bool prepare(const QString& self) {
        QDir().mkpath(_work);
        QDir().mkpath(_pristine);
        for (const Target& t : _all) {
            const QString to = QDir(_work).filePath(t.name);
            QFile::remove(to);
            if (!QFile::copy(fixtures::path(t.source), to))
                return false;
            QFile::setPermissions(to, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                          QFile::ReadOther);
            if (!_payload.count(t.source)) {
                QByteArray p;
                QString why;
                if (!audio_payload(fixtures::read(to), QFileInfo(to).suffix().prepend('.'), &p,
                                   &why)) {
                    std::fprintf(stderr, "fixture %s: %s\n", qPrintable(t.source), qPrintable(why));
                    return false;
                }
                _payload[t.source] = p;
                if (_ffmpeg)
                    _md5[t.source] = ffmpeg_md5(to);
            }
        }
        // Run 0, never killed: every file holds values of a run from here on.
        const Outcome first = run_child(self, _work, 0, int(_all.size()), -1);
        if (first.killed || first.finished != int(_all.size()))
            return false;
        _estimate = std::max<qint64>(first.save_micros, 1000);
        for (const Target& t : _all) {
            const QString keep = QDir(_pristine).filePath(t.name);
            QFile::remove(keep);
            QFile::copy(QDir(_work).filePath(t.name), keep);
        }
        _state.assign(_all.size(), 0);
        for (size_t i = 0; i < _all.size(); ++i) {
            const QString path = QDir(_work).filePath(_all[i].name);
            _digest.push_back(digest(fixtures::read(path)));
            if (first.refused.count(_all[i].name)) {
                if (!may_refuse(_all[i].source))
                    return false;
                _state[i] = run_of_title(AudioFile(path).get_tag("title")); // the fixture's
                ++_refusals;
            }
        }
        _pristine_state = _state;
        return true;
    }

    void run(const QString& self, int run) {
        const qint64 delay = qint64(_rng() % quint64(_estimate + _estimate / 8 + 1));
        const Outcome o = run_child(self, _work, run, int(_all.size()), delay);
        // Files grow run after run, so the length of a save is learned again: from a run
        // that finished, or from how far a killed one came in its time.
        if (o.killed) {
            ++_kills;
            // A kill within the first few files says little: loading times dominate there.
            if (o.finished >= 10)
                _estimate = std::max(_estimate, delay * qint64(_all.size()) / (o.finished + 1));
        } else {
            _estimate = std::max<qint64>(o.save_micros, 1000);
        }
        int broken = 0;
        for (size_t i = 0; i < _all.size(); ++i)
            if (!check(i, run, o))
                ++broken;
        strays(run, o);
        std::printf("run %d: %s after %d of %d files, %d broken\n", run,
                    o.killed ? "killed" : "finished", o.finished, int(_all.size()), broken);
        std::fflush(stdout);
    }

    // One more save that is not killed: every leftover of an earlier kill must go with it.
    void finish(const QString& self, int run) {
        const Outcome o = run_child(self, _work, run, int(_all.size()), -1);
        for (size_t i = 0; i < _all.size(); ++i)
            check(i, run, o);
        strays(run, o);
        std::printf("last run %d: %s after %d of %d files\n", run, o.killed ? "killed" : "finished",
                    o.finished, int(_all.size()));
    }

    int report() {
        int failures = 0;
        if (_ffmpeg) {
            for (const Target& t : _all) {
                const QString path = QDir(_work).filePath(t.name);
                if (ffmpeg_md5(path) != _md5[t.source])
                    note(t, "decoded audio differs at the end (ffmpeg)", path, -1, false);
            }
        }
        std::printf("\nkills: %d; files checked after a kill or a finished run: %lld\n", _kills,
                    _checked);
        std::printf("in-place writes cut by a kill and undone by the next load: %d\n",
                    _rolled_back);
        std::printf("saves refused as expected (fragmented MP4 grown, two ID3 tags): %d\n",
                    _refusals);
        std::printf("new files left by a kill before their rename: %d, removed by the next save: "
                    "%d\n",
                    _leftovers_seen, _leftovers_removed);
        if (_failures.empty()) {
            std::printf("every file survived every kill\n");
            return 0;
        }
        std::printf("failure kinds (count, one example):\n");
        for (const auto& [kind, f] : _failures) {
            std::printf("  %5d  %s\n         e.g. %s\n", f.count, qPrintable(kind),
                        qPrintable(f.example));
            failures += f.count;
        }
        return 1;
    }

private:
    // The file being saved when the kill came is the one after those reported finished.
    bool in_flight(size_t i, const Outcome& o) const { return o.killed && int(i) == o.finished; }

    void note(const Target& t, const QString& what, const QString& detail, int run, bool flight) {
        const QString ext = t.name.mid(t.name.lastIndexOf('.') + 1);
        const QString key =
            QString("%1 (%2, from %3): %4").arg(ext, kind_name(t.kind), t.source, what);
        Failure& f = _failures[key];
        if (f.count++ == 0)
            f.example = QString("run %1, %2%3: %4")
                            .arg(run)
                            .arg(t.name)
                            .arg(flight ? " (in flight at the kill)" : "")
                            .arg(detail.left(300));
    }

    static QByteArray digest(const QByteArray& bytes) {
        return QCryptographicHash::hash(bytes, QCryptographicHash::Sha1);
    }

    QString journal_name(const Target& t) const { return "." + t.name + ".corvanel-journal"; }
    QString leftover_name(const Target& t) const { return "." + t.name + ".corvanel-new"; }

    bool check(size_t i, int run, const Outcome& o) {
        ++_checked;
        const Target& t = _all[i];
        const QString path = QDir(_work).filePath(t.name);
        if (QFileInfo::exists(QDir(_work).filePath(journal_name(t))))
            ++_rolled_back; // by the load below
        const bool flight = in_flight(i, o);
        const bool refused = o.refused.count(t.name) > 0;
        if (refused && may_refuse(t.source))
            ++_refusals;
        const QString problem = refused ? refused_problem(i, path) : problem_of(i, run, path);
        if (problem.isEmpty())
            return true;
        const int colon = problem.indexOf(':');
        QString detail = problem.mid(colon + 1).trimmed();
        if (_ffmpeg)
            detail += "; ffmpeg says " + (ffmpeg_md5(path) == _md5[t.source]
                                              ? QString("the audio decodes the same")
                                              : QString("the audio decodes differently"));
        note(t, problem.left(colon), detail, run, flight);
        // Put the file back so the next runs test it again.
        QFile::remove(path);
        QFile::copy(QDir(_pristine).filePath(t.name), path);
        _state[i] = _pristine_state[i];
        _digest[i] = digest(fixtures::read(path));
        return false;
    }

    // A save that was refused must have left the file as it was.
    QString refused_problem(size_t i, const QString& path) {
        const Target& t = _all[i];
        if (!may_refuse(t.source))
            return "save refused: see the child's errors";
        if (digest(fixtures::read(path)) != _digest[i])
            return "a refused save changed the file: its bytes differ";
        return QString();
    }

    // "" when the file is sound; else "kind: details".
    QString problem_of(size_t i, int run, const QString& path) {
        const Target& t = _all[i];
        std::unique_ptr<AudioFile> f;
        QString load_error;
        try {
            f = std::make_unique<AudioFile>(path);
        } catch (const AudioFileError& e) {
            load_error = e.text;
        }
        const QByteArray bytes = fixtures::read(path); // as the load left it
        QByteArray payload;
        QString why;
        const bool audio_ok =
            audio_payload(bytes, t.name.mid(t.name.lastIndexOf('.')), &payload, &why);
        if (!f)
            return "does not load: " + load_error + (audio_ok ? "" : "; audio: " + why);
        if (!audio_ok)
            return "audio unreadable: " + why;
        if (payload != _payload[t.source])
            return QString("audio bytes differ: %1 bytes now, %2 before")
                .arg(payload.size())
                .arg(_payload[t.source].size());
        const int seen = run_of_title(f->get_tag("title"));
        const int old_run = _state[i];
        if (seen != old_run && seen != run)
            return QString("title of neither run: '%1' (expected run %2 or %3)")
                .arg(f->get_tag("title").left(60))
                .arg(old_run)
                .arg(run);
        if (seen < 0) // never saved: the fixture's values, refused since
            return digest(bytes) == _digest[i] ? QString()
                                               : QString("holds the fixture's values but not its "
                                                         "bytes");
        QStringList mixed;
        if (f->get_tag("title") != title_of(seen, int(i)))
            mixed << "title";
        if (f->get_tag("artist") != artist_of(seen))
            mixed << "artist";
        if (t.kind == Kind::Comment && f->get_tag("comment") != comment_of(seen))
            mixed << "comment";
        if (t.kind == Kind::Cover) {
            const std::optional<QByteArray> cover = f->get_cover_art_data();
            if (!cover)
                mixed << "cover missing";
            else if (*cover != cover_of(seen))
                mixed << (*cover == cover_of(seen == run ? old_run : run) ? "cover of the other run"
                                                                          : "cover damaged");
        }
        if (!mixed.isEmpty())
            return QString("old and new mixed: %1 not of run %2").arg(mixed.join(", ")).arg(seen);
        // Torn where no checked value lies (a table, a header, padding) shows in the bytes.
        if (seen == old_run && seen != run && digest(bytes) != _digest[i])
            return QString("holds the values of run %1 but not its bytes").arg(seen);
        _state[i] = seen;
        _digest[i] = digest(bytes);
        return QString();
    }

    // Anything new in the folder is a failure, except the new file of a save killed before
    // its rename, which must be gone once its file was saved again.
    void strays(int run, const Outcome& o) {
        std::map<QString, size_t> leftover_of;
        std::set<QString> expected;
        for (size_t i = 0; i < _all.size(); ++i) {
            expected.insert(_all[i].name);
            leftover_of[leftover_name(_all[i])] = i;
        }
        const QStringList present =
            QDir(_work).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
        std::map<QString, int> still;
        for (const QString& name : present) {
            if (expected.count(name))
                continue;
            const auto leftover = leftover_of.find(name);
            const auto pending = _leftovers.find(name);
            const bool saved_since =
                pending != _leftovers.end() && (!o.killed || int(leftover->second) < o.finished);
            if (leftover != leftover_of.end() && !saved_since) {
                if (pending == _leftovers.end())
                    ++_leftovers_seen;
                still[name] = pending == _leftovers.end() ? run : pending->second;
                continue;
            }
            const QString kind = leftover != leftover_of.end()
                                     ? "new file of a killed save not removed by the next save"
                                     : "stray file left in the folder";
            Failure& f = _failures[kind];
            if (f.count++ == 0)
                f.example = QString("run %1: %2").arg(run).arg(name);
            QFile::remove(QDir(_work).filePath(name));
        }
        for (const auto& [name, since] : _leftovers)
            if (!still.count(name) && !present.contains(name))
                ++_leftovers_removed;
        _leftovers = still;
    }

    QString _work;
    QString _pristine;
    std::vector<Target> _all;
    std::mt19937 _rng;
    bool _ffmpeg;
    std::map<QString, QByteArray> _payload;
    std::map<QString, QString> _md5;
    std::vector<int> _state;           // the run whose values each file holds
    std::vector<int> _pristine_state;  // and the one its copy put back after a failure holds
    std::vector<QByteArray> _digest;   // and its bytes' digest as they were then
    std::map<QString, int> _leftovers; // new files of killed saves, and the run that left them
    int _rolled_back = 0;
    int _refusals = 0;
    int _leftovers_seen = 0;
    int _leftovers_removed = 0;
    qint64 _estimate = 0; // microseconds a whole save takes
    int _kills = 0;
    long long _checked = 0;
    std::map<QString, Failure> _failures;
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() == 4 && args[0] == "--save-child")
        return save_child(args[1], args[2].toInt(), args[3].toInt());

    int runs = 50;
    int files = 300;
    quint32 seed = 13;
    QString dir;
    bool use_ffmpeg = !QStandardPaths::findExecutable("ffmpeg").isEmpty();
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        const bool has_value = i + 1 < args.size();
        if (a == "--runs" && has_value)
            runs = args[++i].toInt();
        else if (a == "--files" && has_value)
            files = args[++i].toInt();
        else if (a == "--seed" && has_value)
            seed = args[++i].toUInt();
        else if (a == "--dir" && has_value)
            dir = args[++i];
        else if (a == "--no-ffmpeg")
            use_ffmpeg = false;
        else {
            std::fprintf(stderr, "usage: corvanel-kill-test [--runs N] [--files N] [--seed N] "
                                 "[--dir DIR] [--no-ffmpeg]\n");
            return 2;
        }
    }
    QTemporaryDir temp;
    if (dir.isEmpty())
        dir = temp.path();
    const QString self = QCoreApplication::applicationFilePath();
    Harness h(dir, files, seed, use_ffmpeg);
    if (!h.prepare(self)) {
        std::fprintf(stderr, "could not prepare the files in %s\n", qPrintable(dir));
        return 2;
    }
    std::printf("%d files in %s/work; %d runs, seed %u; audio compared byte for byte%s\n", files,
                qPrintable(dir), runs, seed, use_ffmpeg ? ", and decoded through ffmpeg" : "");
    for (int r = 1; r <= runs; ++r)
        h.run(self, r);
    h.finish(self, runs + 1);
    return h.report();
}
