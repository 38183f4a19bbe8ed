// corvanel-cli on a cover that declares 20000 x 20000 pixels: reported from its header, never
// decoded, and exported unchanged; no GUI platform is needed on the way.

#include "fixtures.h"
#include "image_bombs.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QtTest>

namespace {

struct Run {
    int status = -1;
    QByteArray out;
};

Run cli(const QStringList& args) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "no-such-platform"); // a GUI application would abort here
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(CORVANEL_CLI_PATH), args);
    Run r;
    if (!p.waitForFinished(120000)) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput();
    return r;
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
        QCOMPARE(cli({"cover", path, "--restore", ws.file("huge.png")}).status, 0);

        const Run shown = cli({"show", path});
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

        QCOMPARE(cli({"cover", path, "--export", ws.file("out.png")}).status, 0);
        QCOMPARE(fixtures::read(ws.file("out.png")), bomb);
    }
};

QTEST_GUILESS_MAIN(TestCliLargeCover)
#include "test_cli_large_cover.moc"
