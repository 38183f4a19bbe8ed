// The loader that opens files on worker threads: results in the order given, failures with
// their reasons, a stop that keeps exactly what was handed over, the window's checks.

#include "fixtures.h"
#include "model/parallel_loader.h"

#include <QThread>
#include <QtTest>

#include <set>
#include <thread>

namespace {

using Outcome = LoadResult::Outcome;

struct Collected {
    QStringList paths;
    QList<Outcome> outcomes;
    QStringList errors;
    std::vector<std::shared_ptr<AudioFile>> files;
    std::set<std::thread::id> built_on; // threads that made the files
};

Collected run_all(const QStringList& paths, ParallelLoader::Options options,
                  const ParallelLoader::Tick& tick = ParallelLoader::Tick(),
                  int* handed = nullptr) {
    Collected out;
    std::vector<std::thread::id> makers(size_t(paths.size()));
    options.on_worker = [&](int index, LoadResult&) {
        makers[size_t(index)] = std::this_thread::get_id();
    };
    int next = 0;
    const int n = ParallelLoader::run(
        paths, options,
        [&](int index, LoadResult& r) {
            QCOMPARE(index, next++); // in order, each once
            out.paths << r.path;
            out.outcomes << r.outcome;
            out.errors << r.error;
            if (r.file) {
                QCOMPARE(r.file.use_count(), 1L); // nobody else holds it
                out.files.push_back(std::move(r.file));
                out.built_on.insert(makers[size_t(index)]);
            }
        },
        tick, 5);
    if (handed)
        *handed = n;
    return out;
}

} // namespace

class TestParallelLoader : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void many_files_keep_their_order_data() {
        QTest::addColumn<int>("threads");
        QTest::newRow("one per core") << 0;
        QTest::newRow("more threads than cores") << 6;
        QTest::newRow("one thread") << 1;
    }
    void many_files_keep_their_order() {
        QFETCH(int, threads);
        fixtures::Workspace ws;
        const QStringList kinds{"tagged.mp3", "tagged.flac", "untagged.wav", "aac.m4a",
                                "not_audio.flac"};
        QStringList paths;
        for (int i = 0; i < 300; ++i) {
            const QString kind = kinds[i % kinds.size()];
            paths << ws.copy(kind, QString("f%1_%2").arg(i, 3, 10, QChar('0')).arg(kind));
        }
        ParallelLoader::Options options;
        options.threads = threads;
        const Collected got = run_all(paths, options);
        QCOMPARE(got.paths, paths);
        for (int i = 0; i < paths.size(); ++i) {
            const bool bad = paths[i].endsWith("not_audio.flac");
            QCOMPARE(got.outcomes[i], bad ? Outcome::Failed : Outcome::Opened);
        }
        QCOMPARE(int(got.files.size()), 240);
        for (size_t i = 0; i < got.files.size(); ++i) {
            QCOMPARE(got.files[i]->filepath, paths[int(i + i / 4)]);
            if (got.files[i]->filename.contains("tagged.mp3"))
                QCOMPARE(got.files[i]->get_tag("title"), QString("Fixture Title"));
        }
        // The files were made off the calling thread, on as many workers as asked (or fewer
        // when one of them happened to take every file).
        QVERIFY(!got.built_on.count(std::this_thread::get_id()));
        const int expected = threads > 0 ? threads : QThread::idealThreadCount();
        QVERIFY(int(got.built_on.size()) <= std::max(1, expected));
    }

    void failures_carry_their_reasons() {
        fixtures::Workspace ws;
        const QString bad = ws.copy("not_audio.mp3");
        const QString ogg = ws.copy("untagged.flac", "song.ogg");
        const QString missing = ws.file("gone.flac");
        const Collected got = run_all({bad, ogg, missing}, ParallelLoader::Options());
        QCOMPARE(got.outcomes, (QList<Outcome>{Outcome::Failed, Outcome::Failed, Outcome::Failed}));
        QVERIFY2(got.errors[0].startsWith("Failed to load not_audio.mp3: "),
                 qPrintable(got.errors[0]));
        QCOMPARE(got.errors[1], QString("Failed to load song.ogg: Unsupported format: .ogg"));
        QVERIFY2(got.errors[2].startsWith("Failed to load gone.flac: No such file"),
                 qPrintable(got.errors[2]));
        QVERIFY(got.files.empty());
    }

    // A path list as the window gets it: the checks come before any file is opened, in the
    // window's order, and a path it holds already is only checked for existence.
    void window_checks_data() {
        QTest::addColumn<QString>("path"); // "" stays empty; "HELD:" marks a held path
        QTest::addColumn<int>("outcome");
        QTest::newRow("empty") << "" << int(Outcome::Empty);
        QTest::newRow("missing") << "gone.mp3" << int(Outcome::Missing);
        QTest::newRow("held and missing") << "HELD:gone.mp3" << int(Outcome::Missing);
        QTest::newRow("held") << "HELD:untagged.mp3" << int(Outcome::Present);
        QTest::newRow("not audio") << "cover.jpg" << int(Outcome::NotAudio);
        QTest::newRow("corrupt") << "not_audio.mp3" << int(Outcome::Failed);
        QTest::newRow("upper-case extension") << "UPPER.MP3" << int(Outcome::Opened);
    }
    void window_checks() {
        QFETCH(QString, path);
        QFETCH(int, outcome);
        fixtures::Workspace ws;
        ParallelLoader::Options options;
        options.screen = true;
        if (path.startsWith("HELD:")) {
            path = path.mid(5);
            options.held.insert(ws.file(path));
        }
        QString full;
        if (path == "UPPER.MP3")
            full = ws.copy("untagged.mp3", path);
        else if (!path.isEmpty())
            full = QFile::exists(fixtures::path(path)) ? ws.copy(path) : ws.file(path);
        const Collected got = run_all({full}, options);
        QCOMPARE(int(got.outcomes.value(0)), outcome);
        QCOMPARE(got.files.size(), size_t(outcome == int(Outcome::Opened) ? 1 : 0));
        QCOMPARE(got.errors.value(0).isEmpty(), outcome != int(Outcome::Failed));
    }

    // The same path twice is read twice: whether the second copy counts is the caller's
    // decision, made in order, as the window does with the files it took in this call.
    void duplicates_are_each_reported() {
        fixtures::Workspace ws;
        const QString a = ws.copy("untagged.mp3", "a.mp3");
        ParallelLoader::Options options;
        options.screen = true;
        const Collected got = run_all({a, a, ws.file("x.txt"), a}, options);
        QCOMPARE(got.paths, (QStringList{a, a, ws.file("x.txt"), a}));
        QCOMPARE(got.outcomes, (QList<Outcome>{Outcome::Opened, Outcome::Opened, Outcome::Missing,
                                               Outcome::Opened}));
        QVERIFY(got.files[0] != got.files[1]);
    }

    void stop_keeps_what_was_handed_over_data() {
        QTest::addColumn<int>("stop_at");
        QTest::newRow("before the first") << 0;
        QTest::newRow("after three") << 3;
        QTest::newRow("before the last") << 39;
    }
    void stop_keeps_what_was_handed_over() {
        QFETCH(int, stop_at);
        fixtures::Workspace ws;
        QStringList paths;
        for (int i = 0; i < 40; ++i)
            paths << ws.copy("tagged.flac", QString("t%1.flac").arg(i));
        int ticks_at_stop = 0;
        int handed = -1;
        const Collected got = run_all(
            paths, ParallelLoader::Options(),
            [&](int next) {
                if (next >= stop_at)
                    ++ticks_at_stop;
                return next < stop_at;
            },
            &handed);
        QCOMPARE(handed, stop_at);
        QCOMPARE(got.paths, paths.mid(0, stop_at));
        QCOMPARE(int(got.files.size()), stop_at);
        QCOMPARE(ticks_at_stop, 1); // asked once more, then nothing
    }

    // The work given for each file runs on the worker; a throw there fails only that file.
    void worker_step_failure_fails_that_file() {
        fixtures::Workspace ws;
        const QStringList paths{ws.copy("tagged.mp3", "a.mp3"), ws.copy("tagged.mp3", "b.mp3")};
        ParallelLoader::Options options;
        options.on_worker = [](int index, LoadResult&) {
            if (index == 0)
                throw AudioFileError("could not render");
        };
        std::vector<Outcome> outcomes;
        QStringList errors;
        ParallelLoader::run(paths, options, [&](int, LoadResult& r) {
            outcomes.push_back(r.outcome);
            errors << r.error;
            QCOMPARE(bool(r.file), r.outcome == Outcome::Opened);
        });
        QCOMPARE(outcomes, (std::vector<Outcome>{Outcome::Failed, Outcome::Opened}));
        QCOMPARE(errors, (QStringList{"could not render", ""}));
    }

    void nothing_to_read() {
        int calls = 0;
        QCOMPARE(
            ParallelLoader::run({}, ParallelLoader::Options(), [&](int, LoadResult&) { ++calls; }),
            0);
        QCOMPARE(calls, 0);
    }
};

QTEST_GUILESS_MAIN(TestParallelLoader)
#include "test_parallel_loader.moc"
