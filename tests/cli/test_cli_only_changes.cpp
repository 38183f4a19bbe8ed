// A command-line write changes the tags it names and nothing else: every other field, as an
// independent reader sees it, reads back equal, in every format.
#include "cli_run.h"

#include "external_readers.h"
#include "fixtures.h"

#include <QJsonArray>
#include <QtTest>

namespace {

// A failed read leaves a warning in the test log, so a later mismatch can be traced to the reader.
// Without a "tags" member the result is an empty object.
QJsonObject tags_of(const QString& path) {
    const QJsonObject read = external::mutagen_read(path);
    if (read.contains("error"))
        qWarning("mutagen: %s", qPrintable(read.value("error").toString()));
    return read.value("tags").toObject();
}

} // namespace

class TestCliOnlyChanges : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void set_and_tools_leave_other_fields_data() {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QString>("album_key");   // as mutagen names it
        QTest::addColumn<QStringList>("prepare"); // another program's values: key, then values
        QTest::newRow("MP3 v2.3 date in three frames")
            << "tagged.mp3"
            << "TALB" << QStringList{"TDRC", "2021-05-12T10:30"};
        QTest::newRow("WAV") << "tagged.wav"
                             << "TALB" << QStringList{"TPE1", "One", "Two"};
        QTest::newRow("FLAC two artists") << "tagged.flac"
                                          << "album" << QStringList{"artist", "One", "Two"};
        QTest::newRow("M4A totals") << "aac.m4a"
                                    << "\u00a9alb" << QStringList{"trkn", "4/9"};
    }
    void set_and_tools_leave_other_fields() {
        QFETCH(QString, fixture);
        QFETCH(QString, album_key);
        QFETCH(QStringList, prepare);
        fixtures::Workspace ws;
        // Keeps just the fixture's extension: tagged.mp3 is copied as a.mp3, aac.m4a as a.m4a.
        const QString path = ws.copy(fixture, "a" + fixture.mid(fixture.lastIndexOf('.')));
        QVERIFY(external::mutagen_write(path, prepare.front(), prepare.mid(1)));
        // Baseline taken after the foreign write and before the first command, so it holds the
        // prepared values, such as both One and Two in the WAV row.
        QJsonObject expected = tags_of(path);

        Run r = cli({"set", path, "album=New Album"});
        QCOMPARE(r.status, 0);
        QJsonObject now = tags_of(path);
        QCOMPARE(now.value(album_key).toArray(), QJsonArray{"New Album"});
        // Album is the one field meant to differ, so it leaves both sides before they are
        // compared. It stays out of expected for the second round, which then has to remove it
        // from now alone.
        now.remove(album_key);
        expected.remove(album_key);
        QCOMPARE(now, expected);

        // Works on the value that set has just written and is held against the same baseline, so a
        // field lost in either write fails the test.
        r = cli({"case", "--mode", "upper", "--tags", "album", path});
        QCOMPARE(r.status, 0);
        now = tags_of(path);
        QCOMPARE(now.value(album_key).toArray(), QJsonArray{"NEW ALBUM"});
        now.remove(album_key);
        QCOMPARE(now, expected);
    }
};

QTEST_MAIN(TestCliOnlyChanges)
#include "test_cli_only_changes.moc"
