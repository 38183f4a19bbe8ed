// corvanel-cli meets whatever stands at an image's name: csv-import and cover --add refuse
// anything but a bounded regular JPEG or PNG file, say why, and leave every picture as it was
// (read back by mutagen) while the tags still go in. Each run has a time limit, so a read
// that blocks fails instead of hanging the suite.
#include "cli_run.h"
#include "external_readers.h"
#include "fixtures.h"
#include "image_entries.h"
#include "picture_probe.h"

#include <QJsonArray>
#include <QtTest>

using image_entries::Entry;

namespace {

// Puts awkward entries under the name where a picture is expected, runs csv-import or cover --add
// on them, and checks that the refusal is explained and the embedded picture kept. Both tests take
// their rows from add_hostile_rows(), which pairs an entry with the reason the error must give, so
// a row added there is tried by both verbs. The import still has tags to write, so its test
// compares tags and pictures apart; cover --add has nothing else to save, so the file must stay
// the same byte for byte.
constexpr int kTimeLimitMs = 30000;

// Empty parts are dropped so the final newline adds no entry. Comparing the whole list then also
// rules out further messages.
QStringList error_lines(const Run& r) {
    return r.err.split('\n', Qt::SkipEmptyParts);
}

QJsonValue first_value(const QJsonObject& read, const QString& key) {
    return read["tags"].toObject()[key].toArray().first();
}

} // namespace

class TestCliHostileImages : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void csv_import_refuses_data() {
        // The columns must be added before the shared rows, in this order and with these types,
        // because each row fills them from left to right.
        QTest::addColumn<Entry>("entry");
        QTest::addColumn<QString>("reason");
        image_entries::add_hostile_rows();
    }
    void csv_import_refuses() {
        QFETCH(Entry, entry);
        QFETCH(QString, reason);
        fixtures::Workspace ws;
        const QStringList files{ws.copy("tagged.mp3", "a.mp3"), ws.copy("tagged.flac", "b.flac")};
        image_entries::make(entry, ws.file("b.jpg"));
        fixtures::write(ws.file("x.csv"), "No,Filename,Title\r\n1,a.mp3,A\r\n2,b.flac,B\r\n");
        // The count of one checked next would not reveal a picture that had been swapped for
        // another, so the pictures themselves are kept for comparison.
        const QStringList pictures_before = picture_probe::pictures_in(files[1]);
        QCOMPARE(external::mutagen_read(files[1])["pictures"].toInt(), 1);

        const Run r = cli(QStringList{"csv-import", ws.file("x.csv")} + files, kTimeLimitMs);
        QCOMPARE(r.status, 1);
        // a.mp3 has no image beside it, and that is not an error: b.flac gives the only line.
        QCOMPARE(error_lines(r),
                 QStringList{QString("b.flac: cover art not restored from b.jpg: %1").arg(reason)});

        const QJsonObject flac = external::mutagen_read(files[1]);
        QVERIFY2(!flac.contains("error"), qPrintable(flac["error"].toString()));
        QCOMPARE(first_value(flac, "title").toString(), QString("B"));
        QCOMPARE(flac["pictures"].toInt(), 1);
        QCOMPARE(picture_probe::pictures_in(files[1]), pictures_before);
        QCOMPARE(first_value(external::mutagen_read(files[0]), "TIT2").toString(), QString("A"));
        QCOMPARE(external::flac_test(files[1]).exit_code, 0);
    }

    void cover_add_refuses_data() {
        QTest::addColumn<Entry>("entry");
        QTest::addColumn<QString>("reason");
        image_entries::add_hostile_rows();
    }
    void cover_add_refuses() {
        QFETCH(Entry, entry);
        QFETCH(QString, reason);
        fixtures::Workspace ws;
        const QString path = ws.copy("tagged.mp3", "a.mp3");
        const QString image = ws.file("art.jpg");
        image_entries::make(entry, image);
        const QByteArray before = fixtures::read(path);

        const Run r = cli({"cover", path, "--add", image}, kTimeLimitMs);
        QCOMPARE(r.status, 1);
        // The first line carries the reason and the second names the image that was not added;
        // both are expected in this order.
        QCOMPARE(error_lines(r),
                 (QStringList{QString("Error adding cover art: %1: '%2'").arg(reason, image),
                              QString("could not add the cover from %1").arg(image)}));
        QCOMPARE(fixtures::read(path), before);
        const QJsonObject read = external::mutagen_read(path);
        QCOMPARE(read["pictures"].toInt(), 1);
        QCOMPARE(first_value(read, "TIT2").toString(), QString("Fixture Title"));
    }
};

QTEST_GUILESS_MAIN(TestCliHostileImages)
#include "test_cli_hostile_images.moc"
