#include "edit/apply_loop.h"
#include "fixtures.h"
#include "picture_probe.h"

#include <QFile>
#include <QtTest>

#include <memory>

// The apply loop: changes reach the disk in plan order, one failure does not stop the rest,
// and a failed file holds what is on disk afterwards, not the values that failed.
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
