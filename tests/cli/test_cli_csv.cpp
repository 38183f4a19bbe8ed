// corvanel-cli csv-export and csv-import run as a script would run them.
#include "cli_run.h"
#include "fixtures.h"
#include "model/audio_file.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

namespace {

// Checks the CSV round trip of the command line tool from the outside: a test copies fixtures into
// a workspace, runs a verb, then compares exit status, JSON lines, error text and the files on
// disk. Tags are read through a fresh AudioFile on each call, so a check sees what the run saved
// and no state from before it. The files made by three() differ in their cover, which decides the
// image names export and import use: a.jpg, b.png and none for c.wav. Each _data slot supplies the
// rows for the slot of the same name, which QtTest runs once per row.
QString tag(const QString& path, const QString& key) {
    return AudioFile(path).get_tag(key);
}

// a.mp3 (JPEG cover), b.flac (PNG cover), c.wav (none).
QStringList three(fixtures::Workspace& ws) {
    // Callers index this list by position, and import matches rows by position too, so the order
    // must stay: 0 is the MP3, 1 the FLAC, 2 the WAV.
    return {ws.copy("tagged.mp3", "a.mp3"), ws.copy("tagged.flac", "b.flac"),
            ws.copy("untagged.wav", "c.wav")};
}

} // namespace

class TestCliCsv : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void export_then_import() {
        fixtures::Workspace ws;
        const QStringList files = three(ws);
        const QString csv = ws.file("out.csv");
        Run r = cli(QStringList{"csv-export", csv} + files);
        QCOMPARE(r.status, 0);
        // Export prints one JSON object for the whole run, not one per file.
        QCOMPARE(r.lines.size(), 1);
        const QJsonObject out = json(r.lines[0]);
        QCOMPARE(out["csv"].toString(), csv);
        QCOMPARE(out["files"].toInt(), 3);
        // An image takes the audio file's base name and the extension of the picture's format.
        // Three files give two names, as c.wav has no cover.
        QCOMPARE(out["cover_files"].toArray(), (QJsonArray{"a.jpg", "b.png"}));
        // EF BB BF is the UTF-8 byte order mark. The last hex escape ends at N because that is no
        // hex digit; a header starting with A to F would need the literal split there.
        QVERIFY(fixtures::read(csv).startsWith("\xEF\xBB\xBFNo,Filename,Album Artist,"));

        // With the titles overwritten after the export, an old title found later can only have
        // come from the CSV.
        for (const QString& f : files)
            QCOMPARE(cli({"set", f, "title=Changed"}).status, 0);

        // The rows are matched against the files in the order given.
        r = cli(QStringList{"csv-import", "--dry-run", csv, files[1], files[0], files[2]});
        QCOMPARE(r.status, 0);
        QJsonObject plan = json(r.lines.value(0));
        // Only c.wav stands at the same place on the command line as in the CSV. Its cover is a
        // JSON null, since the export wrote no image for it.
        QCOMPARE(
            plan["matched"].toArray(),
            (QJsonArray{QJsonObject{{"no", 3}, {"filename", "c.wav"}, {"cover", QJsonValue()}}}));
        // Row 1 names a.mp3 but meets b.flac, and row 2 the reverse. Skipped rows are listed with
        // the reason and leave the status at 0.
        QCOMPARE(plan["skipped"].toArray(),
                 (QJsonArray{"No.1: filename mismatch (\"a.mp3\" in CSV vs \"b.flac\")",
                             "No.2: filename mismatch (\"b.flac\" in CSV vs \"a.mp3\")"}));
        QCOMPARE(tag(files[2], "title"), QString("Changed")); // a dry run writes nothing

        // The files are now in export order, so all three rows match and the import writes for
        // real.
        r = cli(QStringList{"csv-import", "--id3v2", "4", csv} + files);
        QCOMPARE(r.status, 0);
        QVERIFY(r.err.isEmpty());
        plan = json(r.lines.value(0));
        QCOMPARE(plan["matched"].toArray().size(), 3);
        QCOMPARE(plan["matched"].toArray()[0].toObject()["cover"].toString(), QString("a.jpg"));
        QCOMPARE(tag(files[0], "title"), QString("Fixture Title"));
        QCOMPARE(tag(files[1], "title"), QString("Fixture Title"));
        // c.wav had no title when it was exported, so its field is empty, and importing that field
        // clears "Changed" instead of passing over it.
        QCOMPARE(tag(files[2], "title"), QString());
        // The byte after "ID3" is the tag's major version, so 4 shows that --id3v2 reached the
        // file.
        QCOMPARE(fixtures::read(files[0]).left(4), QByteArray("ID3\x04"));
    }

    // A link that leads nowhere is an existing image too: without --force nothing at all is
    // written, rather than the CSV and the first images before failing on the link.
    void existing_images_need_force_data() {
        QTest::addColumn<bool>("link");
        QTest::newRow("file") << false;
        QTest::newRow("link to nothing") << true;
    }
    void existing_images_need_force() {
        QFETCH(bool, link);
        fixtures::Workspace ws;
        const QStringList files = three(ws);
        // gone.png is never created, so the link dangles. QFile::exists() follows links and
        // answers false for such a name, which is why this case has a row of its own.
        if (link)
            QVERIFY(QFile::link(ws.file("gone.png"), ws.file("b.png")));
        else
            fixtures::write(ws.file("b.png"), "mine");
        const QString csv = ws.file("out.csv");
        Run r = cli(QStringList{"csv-export", csv} + files);
        QCOMPARE(r.status, 1);
        QCOMPARE(r.err, QString("image files already exist, nothing written (--force replaces "
                                "them): b.png\n"));
        // Only b.png is taken, yet a.jpg is not written either: the names are checked together
        // before the first write.
        QVERIFY(!QFile::exists(csv));
        QVERIFY(!QFile::exists(ws.file("a.jpg")));
        if (link)
            QCOMPARE(QFileInfo(ws.file("b.png")).symLinkTarget(), ws.file("gone.png"));
        else
            QCOMPARE(fixtures::read(ws.file("b.png")), QByteArray("mine"));

        r = cli(QStringList{"csv-export", "--force", csv} + files);
        QCOMPARE(r.status, 0);
        QCOMPARE(json(r.lines.value(0))["cover_files"].toArray(), (QJsonArray{"a.jpg", "b.png"}));
        // Comparing with the embedded bytes shows that the picture is copied out as it is, not
        // encoded again.
        QCOMPARE(fixtures::read(ws.file("b.png")), *AudioFile(files[1]).get_cover_art_data());
    }

    void import_failures_data() {
        QTest::addColumn<QByteArray>("csv");
        QTest::addColumn<QString>("error");
        // The byte FF occurs nowhere in valid UTF-8. This header has no tag column either, so the
        // expected message also fixes that decoding is checked first.
        QTest::newRow("not UTF-8") << QByteArray("No,Filename\r\n1,\xFF\r\n")
                                   << "Failed to read CSV: the file is not UTF-8 text";
        QTest::newRow("wrong header")
            << QByteArray("No;Filename;Title\r\n") << "Invalid CSV format.";
        QTest::newRow("no tag column")
            << QByteArray("No,Filename,X\r\n") << "No recognized tag columns found in CSV.";
        // The name a.mp3 is among the files, but row 9 has no ninth file to meet, and a name alone
        // is not enough for a match.
        QTest::newRow("nothing matches")
            << QByteArray("No,Filename,Title\r\n9,a.mp3,x\r\n") << "No matching files found.";
    }
    void import_failures() {
        QFETCH(QByteArray, csv);
        QFETCH(QString, error);
        fixtures::Workspace ws;
        const QStringList files = three(ws);
        fixtures::write(ws.file("x.csv"), csv);
        const Run r = cli(QStringList{"csv-import", ws.file("x.csv")} + files);
        QCOMPARE(r.status, 1);
        QVERIFY2(r.err.contains(error), qPrintable(r.err));
        QCOMPARE(tag(files[0], "title"), QString("Fixture Title"));
    }

    void failed_file_makes_status_one() {
        fixtures::Workspace ws;
        const QStringList files = three(ws);
        fixtures::write(ws.file("x.csv"), "No,Filename,Title\r\n1,a.mp3,A\r\n2,b.flac,B\r\n");
        // A directory at that name fails to read even for root, which mode bits would not ensure.
        // The CSV has no cover column, so the image is looked up by the audio file's base name.
        QDir(ws.root()).mkdir("b.png"); // b.flac's image cannot be read: its tags still go
        const Run r = cli(QStringList{"csv-import", ws.file("x.csv")} + files);
        QCOMPARE(r.status, 1);
        QVERIFY2(r.err.contains("b.flac: cover art not restored from b.png: "), qPrintable(r.err));
        QCOMPARE(tag(files[0], "title"), QString("A"));
        QCOMPARE(tag(files[1], "title"), QString("B"));
    }

    void usage_errors_data() {
        QTest::addColumn<QStringList>("args");
        // The first argument after the verb is the CSV path, so a single one leaves no audio
        // files.
        QTest::newRow("export without files") << QStringList{"csv-export", "out.csv"};
        QTest::newRow("import without files") << QStringList{"csv-import", "x.csv"};
        QTest::newRow("bad version") << QStringList{"csv-import", "--id3v2", "5", "x.csv", "a.mp3"};
        QTest::newRow("unknown option") << QStringList{"csv-import", "--fast", "x.csv", "a.mp3"};
        QTest::newRow("file that is not audio")
            << QStringList{"csv-export", "out.csv", fixtures::path("not_audio.mp3")};
    }
    // No workspace is set up here and the paths are relative, so rows added to the table must be
    // ones that are refused before anything is written.
    void usage_errors() {
        QFETCH(QStringList, args);
        const Run r = cli(args);
        QCOMPARE(r.status, 1);
        QVERIFY(!r.err.isEmpty());
        // Standard output stays empty on a refusal, so a script reading JSON gets no partial
        // result.
        QVERIFY(r.lines.isEmpty());
    }
};

// Starts a QCoreApplication, so no display is needed. The .moc include after it is required
// because the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestCliCsv)
#include "test_cli_csv.moc"
