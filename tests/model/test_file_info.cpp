// get_file_info: the six texts of the File Information box.

#include "file_probe.h"
#include "fixtures.h"
#include "model/audio_file.h"

#include <QDateTime>
#include <QtTest>

// Checks the texts that AudioFile::get_file_info gives for files on disk. Fixtures cover the texts
// that depend on the format, generated silent WAV files cover the longer durations, and a copied
// file whose modification time is set by hand covers the date. Qt Test pairs each slot ending in
// _data with the slot named without that ending and runs the latter once per row, so the column
// names must match the QFETCH names and types.
class TestFileInfo : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void stream_texts_data() {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QString>("file_type");
        QTest::addColumn<QString>("sample_rate");
        QTest::addColumn<QString>("bit_depth");
        QTest::addColumn<QString>("codec");
        QTest::newRow("mp3") << "untagged.mp3"
                             << "MP3"
                             << "44100 Hz"
                             << "N/A"
                             << "MP3 128kbps";
        // The one row whose rate is neither 44100 nor 0, so a rate that is not taken from the file
        // fails here.
        QTest::newRow("wav") << "untagged.wav"
                             << "WAV"
                             << "22050 Hz"
                             << "16 bit"
                             << "PCM";
        QTest::newRow("flac") << "tagged.flac"
                              << "FLAC"
                              << "44100 Hz"
                              << "16 bit"
                              << "FLAC";
        QTest::newRow("aac") << "aac.m4a"
                             << "M4A"
                             << "44100 Hz"
                             << "16 bit"
                             << "AAC";
        QTest::newRow("alac") << "alac.m4a"
                              << "M4A"
                              << "44100 Hz"
                              << "16 bit"
                              << "ALAC";
        // Neither AAC nor ALAC: the sample entry's name in capitals.
        QTest::newRow("opus in mp4") << "opus.m4a"
                                     << "M4A"
                                     << "0 Hz"
                                     << "N/A"
                                     << "OPUS";
    }
    void stream_texts() {
        QFETCH(QString, fixture);
        QFETCH(QString, file_type);
        QFETCH(QString, sample_rate);
        QFETCH(QString, bit_depth);
        QFETCH(QString, codec);
        AudioFile f(fixtures::path(fixture));
        const auto info = f.get_file_info();
        // Comparing the whole key list catches an added key, which the lookups below would not
        // notice. The order counts too.
        QCOMPARE(info.keys(), (QStringList{"bit_depth", "codec", "duration", "file_type",
                                           "modified_date", "sample_rate"}));
        QCOMPARE(info["file_type"], file_type);
        QCOMPARE(info["sample_rate"], sample_rate);
        QCOMPARE(info["bit_depth"], bit_depth);
        QCOMPARE(info["codec"], codec);
        // The same for every row, so it has no column; duration() covers the longer lengths.
        QCOMPARE(info["duration"], QString("0:00"));
    }

    // Lengths with the fraction dropped, minutes past 59 and two-digit seconds.
    void duration_data() {
        QTest::addColumn<quint64>("milliseconds");
        QTest::addColumn<QString>("text");
        // Rounding would give 1:00; cutting 59900 ms to 59 whole seconds gives 0:59.
        QTest::newRow("59.9 s") << quint64(59900) << "0:59";
        // 245 is 4 * 60 + 5, and the 5 needs its leading zero.
        QTest::newRow("245 s") << quint64(245000) << "4:05";
        QTest::newRow("one hour") << quint64(3600000) << "60:00";
        // Minutes are not carried into hours: 4500 / 60 is 75.
        QTest::newRow("4500 s") << quint64(4500000) << "75:00";
    }
    void duration() {
        QFETCH(quint64, milliseconds);
        QFETCH(QString, text);
        fixtures::Workspace ws;
        const QString path = ws.file("long.wav");
        // 1000 frames of one byte per second keep an hour under 4 MB.
        fixtures::write(path, probe::silent_wav(1000, 8, milliseconds));
        const auto info = AudioFile(path).get_file_info();
        QCOMPARE(info["duration"], text);
        // The length rests on these two values: at 1000 one-byte frames per second, 245000 bytes
        // of sound last 245 seconds.
        QCOMPARE(info["sample_rate"], QString("1000 Hz"));
        QCOMPARE(info["bit_depth"], QString("8 bit"));
    }

    // Local time, "%Y-%m-%d %H:%M:%S", read from disk on every call.
    void modified_date() {
        fixtures::Workspace ws;
        const QString path = ws.copy("untagged.flac");
        // Has to return void, because a failing QVERIFY leaves the lambda with a bare return. The
        // file must be open for setFileTime, and ReadWrite opens it without truncating the audio.
        auto set_mtime = [&](const QDateTime& when) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.setFileTime(when, QFileDevice::FileModificationTime));
        };
        // Single-digit month, day, hour, minute and second show that each is padded to two digits.
        // Local time keeps the expected text the same in every time zone.
        set_mtime(QDateTime(QDate(2020, 1, 2), QTime(3, 4, 5), Qt::LocalTime));
        AudioFile f(path);
        QCOMPARE(f.get_file_info()["modified_date"], QString("2020-01-02 03:04:05"));
        // The time changes while f is alive, so a date remembered from construction or from the
        // first call would fail the next comparison.
        set_mtime(QDateTime(QDate(2021, 11, 30), QTime(23, 59, 58), Qt::LocalTime));
        QCOMPARE(f.get_file_info()["modified_date"], QString("2021-11-30 23:59:58"));
    }
};

QTEST_MAIN(TestFileInfo)
#include "test_file_info.moc"
