// corvanel-cli with a picture larger than a FLAC metadata block holds: the command fails,
// says why, and the file keeps every byte, so the reference tools still read it.

#include "cli_run.h"
#include "external_readers.h"
#include "fixtures.h"

#include <QtTest>

class TestCliPictureLimit : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void refused_and_file_untouched_data() {
        QTest::addColumn<QString>("action");
        QTest::newRow("add") << "--add";
        QTest::newRow("restore") << "--restore";
    }
    void refused_and_file_untouched() {
        QFETCH(QString, action);
        fixtures::Workspace ws;
        const QString path = ws.copy("tagged.flac");
        const QByteArray before = fixtures::read(path);
        // A JPEG start and 20 MiB of padding. Written with its length cut to 24 bits, the
        // chain would go on 4 MiB into it, where the bytes read as a last block: a file
        // TagLib still opens.
        QByteArray jpeg(20 * 1024 * 1024, '\0');
        jpeg.replace(0, 4, QByteArray("\xFF\xD8\xFF\xE0", 4));
        jpeg.replace(0x400000, 4, QByteArray("\x81\0\0\0", 4));
        fixtures::write(ws.file("big.jpg"), jpeg);

        const Run run = cli({"cover", path, action, ws.file("big.jpg")}, 120000);
        QCOMPARE(run.status, 1);
        QVERIFY2(run.err.contains("too large") && run.err.contains("16777215"),
                 qPrintable(run.err));
        QVERIFY(fixtures::read(path) == before);
        const external::Result tested = external::flac_test(path);
        QVERIFY2(tested.exit_code == 0, qPrintable(tested.output));
    }
};

QTEST_GUILESS_MAIN(TestCliPictureLimit)
#include "test_cli_picture_limit.moc"
