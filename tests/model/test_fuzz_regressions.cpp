// Inputs that once broke the model under the fuzz targets (tests/data/fuzz/<target>/),
// replayed through the targets' own checks, and the faults behind them pinned down case by case.

#include "file_probe.h"
#include "fixtures.h"
#include "fuzz_checks.h"
#include "fuzz_rows.h"
#include "model/audio_file.h"

#include <QDir>
#include <QtEndian>
#include <QtTest>

using probe::chunk;
using probe::riff;

class TestFuzzRegressions : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void replay_data() {
        add_fuzz_rows(
            {"riff", "settings_json", "audio_mp3", "audio_wav", "audio_flac", "audio_m4a"});
    }
    void replay() {
        QFETCH(QString, target);
        QFETCH(QString, path);
        const QByteArray input = fixtures::read(path);
        QString problem;
        if (target == QLatin1String("riff"))
            problem = fuzz_checks::riff(input);
        else if (target == QLatin1String("settings_json"))
            problem = fuzz_checks::settings_json(input);
        else
            problem = fuzz_checks::audio_file(input, "." + target.mid(target.indexOf('_') + 1));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }

    // TagLib stops reading a WAV file's chunks at the first name that is not printable ASCII;
    // a tag written after such a chunk was lost to every later load.
    void wav_tag_stays_before_unreadable_chunk_data() {
        QTest::addColumn<QByteArray>("junk");
        QTest::addColumn<bool>("tagged");
        QTest::newRow("empty chunk of NUL bytes after the tag")
            << chunk(QByteArray(4, '\0'), "") << true;
        QTest::newRow("control byte in a name, no tag before") << chunk("ab\x01z", "xyz") << false;
        QTest::newRow("bytes above ASCII") << chunk("\xff\xfe\xfd\xfc", "12") << true;
    }
    void wav_tag_stays_before_unreadable_chunk() {
        QFETCH(QByteArray, junk);
        QFETCH(bool, tagged);
        const QByteArray source = fixtures::read(fixtures::path("tagged.wav"));
        const QByteArray fmt = chunk("fmt ", probe::chunk_data(source, "fmt "));
        const QByteArray data = chunk("data", probe::chunk_data(source, "data"));
        const QByteArray tag = chunk("ID3 ", probe::chunk_data(source, "id3 "));
        fixtures::Workspace ws;
        const QString path = ws.file("junk.wav");
        fixtures::write(path, riff(fmt + data + (tagged ? tag : QByteArray()) + junk));
        {
            AudioFile f(path);
            QCOMPARE(f.get_tag("artist"), tagged ? QString("Fixture Artist") : QString());
            f.set_tag("title", "Kept");
            f.save(3);
        }
        const QByteArray after = fixtures::read(path);
        QCOMPARE(probe::chunk_ids(after),
                 (QList<QByteArray>{"fmt ", "data", "id3 ", junk.left(4)}));
        QVERIFY(after.endsWith(junk));
        AudioFile again(path);
        QCOMPARE(again.get_tag("title"), QString("Kept"));
        QCOMPARE(again.get_tag("artist"), tagged ? QString("Fixture Artist") : QString());
    }

    // TagLib 1.13 writes an M4A file's new tags over the old ones and then corrects, in place,
    // the sizes of the atoms around them and every chunk offset table, trusting what the file
    // declares. A table whose entry count runs past its end had the atoms after it overwritten
    // with zeros; an atom running past the one holding it left a file that no longer loaded.
    // Such saves are refused and the file left as it was.
    void m4a_damaged_atoms_data() {
        QTest::addColumn<QByteArray>("atom"); // name of the atom patched
        QTest::addColumn<int>("field");       // offset of the patched word from the name
        QTest::addColumn<quint32>("value");   // big-endian
        QTest::addColumn<QString>("reason");  // empty: the save goes ahead
        QTest::newRow("stco with its one entry") << QByteArray("stco") << 8 << 1u << QString();
        QTest::newRow("stco counting two in room for one")
            << QByteArray("stco") << 8 << 2u << "chunk offset table (stco)";
        QTest::newRow("stco counting near 2^32")
            << QByteArray("stco") << 8 << 0xFFFFFFF0u << "chunk offset table (stco)";
        QTest::newRow("tag item past the end of its list")
            << QByteArray("\xa9too") << -4 << 28004u << "runs past the end";
    }
    void m4a_damaged_atoms() {
        QFETCH(QByteArray, atom);
        QFETCH(int, field);
        QFETCH(quint32, value);
        QFETCH(QString, reason);
        fixtures::Workspace ws;
        const QString path = ws.copy("opus.m4a");
        QByteArray bytes = fixtures::read(path);
        const int at = bytes.indexOf(atom);
        QVERIFY(at > 0);
        qToBigEndian<quint32>(value, bytes.data() + at + field);
        fixtures::write(path, bytes);

        const QString title = "Long enough to make the tags grow";
        AudioFile f(path);
        f.set_tag("title", title);
        if (reason.isEmpty()) {
            f.save();
            QCOMPARE(AudioFile(path).get_tag("title"), title);
            return;
        }
        try {
            f.save();
            QFAIL("the save went ahead");
        } catch (const AudioFileError& e) {
            QVERIFY2(e.text.contains(reason), qPrintable(e.text));
            QVERIFY2(e.text.startsWith("the file is damaged: "), qPrintable(e.text));
        }
        QCOMPARE(fixtures::read(path), bytes);
        QCOMPARE(AudioFile(path).get_tag("title"), QString());
    }
};

QTEST_MAIN(TestFuzzRegressions)
#include "test_fuzz_regressions.moc"
