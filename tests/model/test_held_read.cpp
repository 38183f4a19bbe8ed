// While a HeldRead holds a file, the load, the cover and the RIFF layout read that one open
// file: shown by taking the name away after it was opened, when opening again would fail.
#include "model/audio_file.h"
#include "model/held_read.h"

#include "fixtures.h"

#include <QFile>
#include <QtTest>

class TestHeldRead : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void everything_from_one_open_data() {
        QTest::addColumn<QString>("fixture");
        QTest::newRow("wav with RIFF INFO") << "info.wav";
        QTest::newRow("mp3") << "tagged.mp3";
        QTest::newRow("flac") << "tagged.flac";
        QTest::newRow("m4a") << "aac.m4a";
    }
    void everything_from_one_open() {
        QFETCH(QString, fixture);
        fixtures::Workspace ws;
        const QString path = ws.copy(fixture);
        const AudioFile before(path);
        const auto cover = before.get_cover_art_data();
        const bool riff = before.has_riff_info();
        {
            const HeldRead held(path);
            QVERIFY(QFile::rename(path, path + ".gone"));
            const AudioFile after(path);
            QCOMPARE(after.get_tag("title"), before.get_tag("title"));
            QCOMPARE(after.get_tag("artist"), before.get_tag("artist"));
            QCOMPARE(after.get_cover_art_data(), cover);
            QCOMPARE(after.has_riff_info(), riff);
        }
        // Let go, the name is looked up again and is not there.
        QVERIFY_EXCEPTION_THROWN(AudioFile{path}, AudioFileError);
    }
};

QTEST_GUILESS_MAIN(TestHeldRead)
#include "test_held_read.moc"
