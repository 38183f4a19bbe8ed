#include "edit/apply_loop.h"
#include "fixtures.h"
#include "picture_probe.h"

#include <QFile>
#include <QtTest>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

// The apply loop: changes reach the disk, results come back in plan order, one failure does
// not stop the rest, and a failed file holds what is on disk afterwards, not the values that
// failed.
namespace {

const QStringList FORMATS = {"tagged.mp3", "tagged.wav", "tagged.flac", "aac.m4a"};

// `count` files of the four formats, named 00.mp3, 01.wav, ...
std::vector<std::unique_ptr<AudioFile>> copies(fixtures::Workspace& ws, int count) {
    std::vector<std::unique_ptr<AudioFile>> files;
    for (int i = 0; i < count; ++i) {
        const QString source = FORMATS[i % FORMATS.size()];
        const QString name = QString("%1.%2").arg(i, 2, 10, QChar('0')).arg(source.section('.', 1));
        files.push_back(std::make_unique<AudioFile>(ws.copy(source, name)));
    }
    return files;
}

std::vector<FileChange> retitle(const std::vector<std::unique_ptr<AudioFile>>& files,
                                const QString& title) {
    std::vector<FileChange> plan;
    for (const auto& f : files)
        plan.push_back({f.get(), {{"title", title}}, std::nullopt, {}});
    return plan;
}

QString title_on_disk(const AudioFile& file) {
    return AudioFile(file.filepath).get_tag("title");
}

} // namespace

class ApplyLoopTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void writes_in_order_and_reports_failures() {
        fixtures::Workspace ws;
        auto good = std::make_unique<AudioFile>(ws.copy("tagged.mp3", "a.mp3"));
        auto locked = std::make_unique<AudioFile>(ws.copy("tagged.flac", "b.flac"));
        auto last = std::make_unique<AudioFile>(ws.copy("tagged.wav", "c.wav"));
        const QString before = locked->get_tag("title");
        QFile::setPermissions(locked->filepath, QFileDevice::ReadOwner);

        std::vector<AudioFile*> captured;
        ApplyOptions options;
        options.before = [&](const std::vector<AudioFile*>& files) {
            QCOMPARE(good->get_tag("title"), QString(before)); // nothing changed yet
            captured = files;
        };
        std::vector<FileChange> plan;
        for (AudioFile* f : {good.get(), locked.get(), last.get()})
            plan.push_back({f, {{"title", "New"}}, std::nullopt, {}});
        const ApplyResult result = apply_plan(plan, options);

        QCOMPARE(captured.size(), size_t(3));
        QCOMPARE(result.done, (std::vector<AudioFile*>{good.get(), last.get()}));
        QCOMPARE(result.failed, (std::vector<AudioFile*>{locked.get()}));
        QCOMPARE(result.touched.size(), size_t(3));
        QCOMPARE(result.errors.size(), 1);
        QVERIFY(result.errors.first().startsWith("b.flac: "));
        // Nothing of the failed change stays pending in memory.
        QCOMPARE(locked->get_tag("title"), before);
        QVERIFY(!locked->has_unsaved_changes());
        AudioFile reread(last->filepath);
        QCOMPARE(reread.get_tag("title"), QString("New"));
    }

    // Only a change that carries a cover touches pictures: a tag change leaves a back cover
    // and a front cover as they are. A cover change replaces both with one picture of the
    // kind the change names (PNG bytes from a file named .jpg are stored as JPEG).
    void pictures_only_with_a_cover_change_data() {
        QTest::addColumn<QString>("fixture");
        QTest::newRow("mp3") << "tagged.mp3";
        QTest::newRow("wav") << "tagged.wav";
        QTest::newRow("flac") << "tagged.flac";
        QTest::newRow("m4a") << "aac.m4a";
    }
    void pictures_only_with_a_cover_change() {
        QFETCH(QString, fixture);
        fixtures::Workspace ws;
        const QString path = ws.copy(fixture);
        picture_probe::give_two_pictures(path);
        const QStringList before = picture_probe::pictures_in(path);
        AudioFile file(path);
        QVERIFY(apply_plan({{&file, {{"title", "New"}}, std::nullopt, {}}}, {}).ok());
        QCOMPARE(AudioFile(path).get_tag("title"), QString("New"));
        QCOMPARE(picture_probe::pictures_in(path), before);

        const QByteArray png = fixtures::read(fixtures::path("cover.png"));
        QVERIFY(apply_plan({{&file, {}, CoverEdit{png, true}, {}}}, {}).ok());
        const bool mp4 = fixture.endsWith(".m4a");
        QCOMPARE(picture_probe::pictures_in(path),
                 QStringList{
                     picture_probe::describe(mp4 ? "-" : "3", mp4 ? "jpeg" : "image/jpeg", png)});
        QCOMPARE(file.get_cover_art_data(), std::optional<QByteArray>(png));
    }

    // Early files take longest, so workers finish them last: the results and every call
    // after a file still come in plan order, and a failure keeps its place and its line.
    void threads_hand_results_on_in_plan_order() {
        fixtures::Workspace ws;
        const auto files = copies(ws, 12);
        QFile::setPermissions(files[5]->filepath, QFileDevice::ReadOwner);
        const QString locked_title = files[5]->get_tag("title");
        std::vector<FileChange> plan = retitle(files, "Threaded");
        for (size_t i = 0; i < plan.size(); ++i)
            plan[i].extra = [delay = int(plan.size() - i) * 15](AudioFile&) {
                std::this_thread::sleep_for(std::chrono::milliseconds(delay));
            };
        std::vector<AudioFile*> order;
        ApplyOptions options;
        options.jobs = 4;
        options.after_each = [&](AudioFile& f, bool) { order.push_back(&f); };
        const ApplyResult result = apply_plan(plan, options);

        std::vector<AudioFile*> expected;
        for (const auto& f : files)
            expected.push_back(f.get());
        QCOMPARE(order, expected);
        QCOMPARE(result.touched, expected);
        expected.erase(expected.begin() + 5);
        QCOMPARE(result.done, expected);
        QCOMPARE(result.failed, std::vector<AudioFile*>{files[5].get()});
        QCOMPARE(result.errors.size(), 1);
        QVERIFY(result.errors.first().startsWith("05.wav: "));
        QVERIFY(!result.stopped);
        for (const auto& f : files)
            QCOMPARE(title_on_disk(*f), f == files[5] ? locked_title : "Threaded");
    }

    // A stop between files: what was started is finished and handed on, nothing after it is
    // touched in memory or on disk, on one thread or several.
    void a_stop_leaves_the_rest_untouched_data() {
        QTest::addColumn<int>("jobs");
        QTest::newRow("calling thread") << 1;
        QTest::newRow("two workers") << 2;
        QTest::newRow("four workers") << 4;
    }
    void a_stop_leaves_the_rest_untouched() {
        QFETCH(int, jobs);
        fixtures::Workspace ws;
        const auto files = copies(ws, 16);
        std::vector<QString> before;
        for (const auto& f : files)
            before.push_back(f->get_tag("title"));
        // Files from the fourth on wait until the stop is asked for, so however the threads
        // are scheduled, each worker holds at most one of them when it comes.
        std::atomic<bool> stop_asked{false};
        std::vector<FileChange> plan = retitle(files, "Stopped");
        for (size_t i = 3; i < plan.size(); ++i)
            plan[i].extra = [&stop_asked](AudioFile&) {
                for (int wait = 0; wait < 5000 && !stop_asked; ++wait)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
            };
        ApplyOptions options;
        options.jobs = jobs;
        options.tick_ms = 5;
        int handed_on = 0;
        options.after_each = [&](AudioFile&, bool) { ++handed_on; };
        options.tick = [&stop_asked](int treated, int) {
            if (treated >= 3)
                stop_asked = true;
            return treated < 3;
        };
        const ApplyResult result = apply_plan(plan, options);

        QVERIFY(result.stopped);
        QCOMPARE(result.planned, 16);
        const int written = int(result.touched.size());
        QVERIFY2(written >= 3 && written <= 3 + jobs, qPrintable(QString::number(written)));
        QCOMPARE(handed_on, written);
        QCOMPARE(result.done_count(), written);
        for (int i = 0; i < 16; ++i) {
            const AudioFile& f = *files[size_t(i)];
            QCOMPARE(result.touched.size() > size_t(i) && result.touched[size_t(i)] == &f,
                     i < written);
            QCOMPARE(title_on_disk(f), i < written ? QString("Stopped") : before[size_t(i)]);
            QCOMPARE(f.get_tag("title"), i < written ? QString("Stopped") : before[size_t(i)]);
            QVERIFY(!f.has_unsaved_changes());
        }
    }

    // The same file twice in one plan is never written by two threads at once.
    void a_file_named_twice_is_written_in_order() {
        fixtures::Workspace ws;
        const auto files = copies(ws, 1);
        std::vector<FileChange> plan;
        for (int i = 0; i < 8; ++i)
            plan.push_back(
                {files[0].get(), {{"title", QString("Pass %1").arg(i)}}, std::nullopt, {}});
        ApplyOptions options;
        options.jobs = 4;
        QVERIFY(apply_plan(plan, options).ok());
        QCOMPARE(title_on_disk(*files[0]), QString("Pass 7"));
    }

    void empty_plan_calls_nothing() {
        bool called = false;
        ApplyOptions options;
        options.before = [&](const std::vector<AudioFile*>&) { called = true; };
        QVERIFY(apply_plan({}, options).ok());
        QVERIFY(!called);
    }
};

QTEST_GUILESS_MAIN(ApplyLoopTest)
#include "test_apply_loop.moc"
