// A batch save that runs out of room on one file: that file keeps its old bytes and gets an
// error line with the system's reason, and the files whose change fits are still written.

#include "edit/apply_loop.h"
#include "fixtures.h"
#include "out_of_room.h"

#include <QtTest>

#include <cerrno>
#include <cstring>
#include <memory>

class ApplyOutOfRoomTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void only_the_file_that_grows_fails_data() {
        QTest::addColumn<QString>("fixture");
        QTest::newRow("mp3") << "tagged.mp3";
        QTest::newRow("wav") << "tagged.wav";
        QTest::newRow("flac") << "tagged.flac";
        QTest::newRow("m4a") << "aac.m4a";
    }
    void only_the_file_that_grows_fails() {
#ifdef CORVANEL_HAS_ROOM_LIMITS
        QFETCH(QString, fixture);
        const QString ext = QFileInfo(fixture).suffix();
        fixtures::Workspace ws;
        auto grows = std::make_unique<AudioFile>(ws.copy(fixture, "grows." + ext));
        auto fits = std::make_unique<AudioFile>(ws.copy(fixture, "fits." + ext));
        const QByteArray before = fixtures::read(grows->filepath);
        const QString old_comment = grows->get_tag("comment");

        std::vector<FileChange> plan;
        plan.push_back({grows.get(), {{ "comment", QString(64 * 1024, 'c') }}, std::nullopt, {}});
        plan.push_back({fits.get(), {{ "title", "T" }}, std::nullopt, {}});
        ApplyResult result;
        {
            // Room for the small edit (a WAV is rewritten without its INFO list, with room
            // left behind its tag), none for the 128 KiB comment.
            out_of_room::FileSizeLimit limit(before.size() + 16 * 1024);
            QVERIFY(limit.ok());
            result = apply_plan(plan, ApplyOptions{});
        }

        QCOMPARE(fixtures::read(grows->filepath), before);
        QCOMPARE(result.errors.size(), 1);
        QVERIFY2(result.errors.first().startsWith("grows." + ext + ": "),
                 qPrintable(result.errors.first()));
        QVERIFY2(result.errors.first().contains(QString::fromLocal8Bit(std::strerror(EFBIG))),
                 qPrintable(result.errors.first()));
        QCOMPARE(result.failed, std::vector<AudioFile*>{grows.get()});
        QCOMPARE(grows->get_tag("comment"), old_comment);
        QCOMPARE(result.done, std::vector<AudioFile*>{fits.get()});
        QCOMPARE(AudioFile(fits->filepath).get_tag("title"), QString("T"));
#else
        QSKIP("needs Linux file-size limits");
#endif
    }
};

QTEST_MAIN(ApplyOutOfRoomTest)
#include "test_apply_out_of_room.moc"
