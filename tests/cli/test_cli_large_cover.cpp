// corvanel-cli on a cover that declares 20000 x 20000 pixels: reported from its header, never
// decoded, and exported unchanged; no GUI platform is needed on the way.

#include "cli_run.h"
#include "fixtures.h"
#include "image_bombs.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcessEnvironment>
#include <QtTest>

namespace {

// With no GUI platform to be had: a GUI application would abort at start.
Run cli_without_gui(const QStringList& args) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "no-such-platform");
    return cli(args, 120000, env);
}

} // namespace

class TestCliLargeCover : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void reported_not_decoded_data() {
        QTest::addColumn<QString>("fixture");
        QTest::newRow("mp3") << "tagged.mp3";
        QTest::newRow("flac") << "tagged.flac";
    }
    void reported_not_decoded() {
        QFETCH(QString, fixture);
        fixtures::Workspace ws;
        const QString path = ws.copy(fixture);
        const QByteArray bomb = fixtures::png_declaring(20000, 20000);
        fixtures::write(ws.file("huge.png"), bomb);
        QCOMPARE(cli_without_gui({"cover", path, "--restore", ws.file("huge.png")}).status, 0);

        const Run shown = cli_without_gui({"show", "--thumbnails", path});
        QCOMPARE(shown.status, 0);
        const QJsonObject cover =
            QJsonDocument::fromJson(shown.out).object().value("cover").toObject();
        QCOMPARE(cover["bytes"].toInt(), bomb.size());
        QCOMPARE(cover["format"].toString(), QString("PNG"));
        QCOMPARE(cover["width"].toInt(), 20000);
        QCOMPARE(cover["height"].toInt(), 20000);
        QVERIFY(cover["thumb_width"].isNull());
        QVERIFY(cover["thumb_height"].isNull());
        QCOMPARE(cover["thumb_error"].toString(),
                 QString("the picture is 20000 x 20000 pixels, too large to decode"));

        QCOMPARE(cli_without_gui({"cover", path, "--export", ws.file("out.png")}).status, 0);
        QCOMPARE(fixtures::read(ws.file("out.png")), bomb);
    }
};

QTEST_GUILESS_MAIN(TestCliLargeCover)
#include "test_cli_large_cover.moc"
