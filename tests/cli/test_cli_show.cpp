// corvanel-cli show: cover figures from the image header unless thumbnails are asked for, and
// many files read at once but written out in the order given.

#include "cli_run.h"
#include "fixtures.h"
#include "image_bombs.h"

#include <QJsonObject>
#include <QtTest>

class TestCliShow : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The rows come in pairs, the same cover without and with thumbnails: the header figures stay
    // equal within a pair, and thumbnails add either a width or an error text.
    void cover_figures_data() {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QString>("cover"); // written into the file first ("" keeps its own)
        QTest::addColumn<bool>("thumbnails");
        QTest::addColumn<QString>("format");
        QTest::addColumn<int>("width");           // -1: null
        QTest::addColumn<int>("thumb_width");     // -1: null
        QTest::addColumn<QString>("thumb_error"); // "": null
        QTest::newRow("plain") << "aac.m4a"
                               << "" << false << "JPEG" << 300 << -1 << "";
        QTest::newRow("thumbnails") << "aac.m4a"
                                    << "" << true << "JPEG" << 300 << 200 << "";
        QTest::newRow("huge, plain") << "tagged.flac"
                                     << "huge" << false << "PNG" << 20000 << -1 << "";
        QTest::newRow("huge, thumbnails")
            << "tagged.flac"
            << "huge" << true << "PNG" << 20000 << -1
            << "the picture is 20000 x 20000 pixels, too large to decode";
        QTest::newRow("not an image, plain") << "tagged.mp3"
                                             << "junk" << false << "UNKNOWN" << -1 << -1 << "";
        QTest::newRow("not an image, thumbnails")
            << "tagged.mp3"
            << "junk" << true << "UNKNOWN" << -1 << -1
            << "the bytes are not an image that can be decoded";
    }
    void cover_figures() {
        QFETCH(QString, fixture);
        QFETCH(QString, cover);
        QFETCH(bool, thumbnails);
        QFETCH(QString, format);
        QFETCH(int, width);
        QFETCH(int, thumb_width);
        QFETCH(QString, thumb_error);
        fixtures::Workspace ws;
        const QString path = ws.copy(fixture);
        // An empty cover column leaves the picture the fixture came with. Otherwise the cover verb
        // puts the chosen bytes in, and it must accept them even when they are no image.
        if (!cover.isEmpty()) {
            fixtures::write(ws.file("cover.bin"), cover == "huge"
                                                      ? fixtures::png_declaring(20000, 20000)
                                                      : QByteArray("no image"));
            QCOMPARE(cli({"cover", path, "--restore", ws.file("cover.bin")}).status, 0);
        }
        QStringList args{"show", path};
        // Index 1 lies between the verb and the path, giving show --thumbnails FILE; the option
        // after the files is covered by the next test.
        if (thumbnails)
            args.insert(1, "--thumbnails");
        const Run r = cli(args);
        // A picture that cannot be decoded does not fail the file: the status stays 0 and the
        // reason goes into thumb_error.
        QCOMPARE(r.status, 0);
        QCOMPARE(r.lines.size(), 1);
        const QJsonObject c = json(r.lines[0])["cover"].toObject();
        QCOMPARE(c.keys().size(), 8); // the same members either way
        QCOMPARE(c["format"].toString(), format);
        // Null is mapped to -1 because toInt would turn it into 0, which could not be told from a
        // real zero.
        QCOMPARE(c["width"].isNull() ? -1 : c["width"].toInt(), width);
        QCOMPARE(c["thumb_width"].isNull() ? -1 : c["thumb_width"].toInt(), thumb_width);
        // Both thumbnail sizes are null together: a thumb_width of -1 demands a null thumb_height,
        // 200 demands one that is not null.
        QCOMPARE(c["thumb_height"].isNull(), thumb_width < 0);
        QCOMPARE(c["thumb_error"].isNull() ? QString() : c["thumb_error"].toString(), thumb_error);
    }

    // Read on several threads, written in argument order; a failure keeps its place, and the
    // option may stand after the files.
    void many_files_in_argument_order() {
        fixtures::Workspace ws;
        const QStringList kinds{"tagged.flac", "untagged.wav", "tagged.mp3", "aac.m4a"};
        QStringList paths;
        for (int i = 0; i < 80; ++i) {
            // Index 41 would otherwise be a WAV (41 % 4 is 1); the unreadable file sits there so
            // that one failure falls in the middle of the run.
            const QString kind = i == 41 ? QString("not_audio.mp3") : kinds[i % kinds.size()];
            // Names in reverse, so neither a name sort nor a format sort gives this order.
            paths << ws.copy(kind, QString("%1_%2").arg(99 - i).arg(kind));
        }
        // Becomes index 80, a path that was never created, so a second failure comes last.
        paths << ws.file("missing.flac");
        const Run r = cli(QStringList{"show"} + paths + QStringList{"--thumbnails"});
        QCOMPARE(r.status, 1);
        QCOMPARE(r.lines.size(), paths.size());
        for (int i = 0; i < paths.size(); ++i) {
            const QJsonObject o = json(r.lines[i]);
            QCOMPARE(o["path"].toString(), paths[i]);
            QCOMPARE(o["ok"].toBool(), i != 41 && i != 80);
        }
        const QJsonObject flac = json(r.lines[0]);
        QCOMPARE(flac["tags"].toObject()["title"].toString(), QString("Fixture Title"));
        QCOMPARE(flac["cover"].toObject()["thumb_width"].isNull(), false);
        QVERIFY(json(r.lines[80])["error"].toString().startsWith("Failed to load missing.flac"));
    }

    // A command line without a file ends with status 2 and the usage text, unlike the 1 given when
    // files fail to load.
    void usage_without_files() {
        const Run r = cli({"show", "--thumbnails"});
        QCOMPARE(r.status, 2);
        QVERIFY(r.err.contains("usage: corvanel-cli show [--thumbnails] FILE..."));
    }
};

QTEST_GUILESS_MAIN(TestCliShow)
#include "test_cli_show.moc"
