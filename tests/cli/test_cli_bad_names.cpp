// corvanel-cli given a name that is not valid UTF-8, beside a file whose name is that name's
// decoded text (U+FFFD where the bad byte was): the named file is refused with the reason and
// the neighbour is never read or written in its place.

#include "external_readers.h"
#include "fixtures.h"
#include "raw_names.h"

#include <QDir>
#include <QMap>
#include <QtTest>

#include <dirent.h>

using raw_names::BAD;
using raw_names::LOOKALIKE;

namespace {

const QString REASON = QStringLiteral("the file name is not valid UTF-8");

// Every file under the folder, by its bytes.
QMap<QByteArray, QByteArray> snapshot(const QByteArray& folder) {
    QMap<QByteArray, QByteArray> out;
    DIR* dir = ::opendir(folder.constData());
    if (!dir)
        return out;
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            out.insert(name, raw_names::read(folder + '/' + name));
    }
    ::closedir(dir);
    return out;
}

struct Folder {
    fixtures::Workspace ws;
    raw_names::Cleanup cleanup{ws.root()};
    QByteArray root = raw_names::bytes(ws.root()) + '/';

    Folder() {
        // Each bad name and its lookalike hold different content, so a mix-up shows.
        for (const auto& [ext, bad, lookalike] :
             {std::tuple<QByteArray, QString, QString>{".flac", "tagged.flac", "tagged.flac"},
              {".mp3", "tagged.mp3", "tagged.mp3"},
              {".jpg", "cover.jpg", "cover.png"},
              {".html", "", ""},
              {".csv", "", ""}}) {
            raw_names::write(root + BAD + ext, bad.isEmpty() ? QByteArray("bad " + ext)
                                                             : fixtures::read(fixtures::path(bad)));
            raw_names::write(root + LOOKALIKE + ext,
                             lookalike.isEmpty() ? QByteArray("lookalike " + ext)
                                                 : fixtures::read(fixtures::path(lookalike)));
        }
        ws.copy("tagged.flac", "good.flac");
    }
    // "@name" is a file in the folder; anything else is passed as it is.
    QByteArrayList args(const QByteArrayList& given) const {
        QByteArrayList out;
        for (const QByteArray& a : given)
            out << (a.startsWith('@') ? root + a.mid(1) : a);
        return out;
    }
};

raw_names::Run cli(const QByteArrayList& args) {
    return raw_names::run(CORVANEL_CLI_PATH, args);
}

} // namespace

class TestCliBadNames : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Whatever the verb, the refused name is reported and no file changes.
    void refused_everywhere_data() {
        QTest::addColumn<QByteArrayList>("args");
        QTest::addColumn<QByteArray>("named"); // the refused name, as its file is named
        const QByteArray flac = "@" + BAD + ".flac";
        const QByteArray mp3 = "@" + BAD + ".mp3";
        const QByteArray named = BAD + ".flac";
        QTest::newRow("show") << QByteArrayList{"show", flac} << named;
        QTest::newRow("set") << QByteArrayList{"set", flac, "title=x"} << named;
        QTest::newRow("cover --remove") << QByteArrayList{"cover", mp3, "--remove"} << BAD + ".mp3";
        QTest::newRow("strip-riff") << QByteArrayList{"strip-riff", mp3} << BAD + ".mp3";
        QTest::newRow("csv-export") << QByteArrayList{"csv-export", "@out.csv", flac} << named;
        QTest::newRow("csv-import")
            << QByteArrayList{"csv-import", "@" + LOOKALIKE + ".csv", flac} << named;
        QTest::newRow("replace") << QByteArrayList{"replace",   "--find", "Fixture",
                                                   "--replace", "X",      flac}
                                 << named;
        QTest::newRow("case") << QByteArrayList{"case", "--mode", "upper", flac} << named;
        QTest::newRow("strip") << QByteArrayList{"strip", flac} << named;
        QTest::newRow("rename") << QByteArrayList{"rename", "--pattern", "{title}", flac} << named;
        QTest::newRow("fromname") << QByteArrayList{"fromname", "--pattern", "{title}", flac}
                                  << named;
        QTest::newRow("number") << QByteArrayList{"number", flac} << named;
        // Names given to options and operands other than the files.
        QTest::newRow("cover image")
            << QByteArrayList{"cover", "@good.flac", "--add", "@" + BAD + ".jpg"} << BAD + ".jpg";
        QTest::newRow("cover export")
            << QByteArrayList{"cover", "@good.flac", "--export", "@" + BAD + ".jpg"}
            << BAD + ".jpg";
        QTest::newRow("cover restore")
            << QByteArrayList{"cover", "@good.flac", "--restore", "@" + BAD + ".jpg"}
            << BAD + ".jpg";
        QTest::newRow("csv-export target")
            << QByteArrayList{"csv-export", "@" + BAD + ".csv", "@good.flac"} << BAD + ".csv";
        QTest::newRow("csv-import table")
            << QByteArrayList{"csv-import", "@" + BAD + ".csv", "@good.flac"} << BAD + ".csv";
        QTest::newRow("web-parse page")
            << QByteArrayList{"web-parse", "@" + BAD + ".html"} << BAD + ".html";
    }
    void refused_everywhere() {
        QFETCH(QByteArrayList, args);
        QFETCH(QByteArray, named);
        Folder f;
        const auto before = snapshot(f.root.chopped(1));
        const raw_names::Run r = cli(f.args(args));
        QCOMPARE(r.status, 1);
        const QString said = QString::fromUtf8(r.out + r.err);
        QVERIFY2(said.contains(QFile::decodeName(named)) && said.contains(REASON),
                 qPrintable(said));
        QCOMPARE(snapshot(f.root.chopped(1)), before);
    }

    // The other files of the same run are handled as usual; the neighbour is not among them.
    void other_files_go_on() {
        Folder f;
        const QByteArray bad = f.root + BAD + ".flac";
        const QByteArray lookalike = f.root + LOOKALIKE + ".flac";
        const QByteArray kept = raw_names::read(lookalike);
        raw_names::Run r = cli({"strip", bad, f.root + "good.flac"});
        QCOMPARE(r.status, 1);
        // Only the good file is listed as stripped; the refused one is named on standard error.
        QCOMPARE(r.out,
                 QByteArray("{\"path\": \"" + f.root + "good.flac\", \"stripped\": true}\n"));
        QVERIFY2(QString::fromUtf8(r.err).contains(QFile::decodeName(BAD) + ".flac: " + REASON),
                 r.err.constData());
        QCOMPARE(raw_names::read(lookalike), kept);
        QCOMPARE(raw_names::read(bad), fixtures::read(fixtures::path("tagged.flac")));
        const external::Result good = external::metaflac_list(f.ws.file("good.flac"));
        QCOMPARE(good.exit_code, 0);
        QVERIFY2(!good.output.contains("TITLE=", Qt::CaseInsensitive), qPrintable(good.output));
        QCOMPARE(external::flac_test(f.ws.file("good.flac")).exit_code, 0);

        // show reads the neighbour only where it is named itself.
        r = cli({"show", bad, lookalike});
        QCOMPARE(r.status, 1);
        const QList<QByteArray> lines = r.out.trimmed().split('\n');
        QCOMPARE(lines.size(), 2);
        QVERIFY2(lines[0].contains("\"ok\": false") && lines[0].contains(REASON.toUtf8()),
                 lines[0].constData());
        QVERIFY2(lines[1].contains("\"ok\": true") && lines[1].contains(LOOKALIKE),
                 lines[1].constData());
    }
};

QTEST_GUILESS_MAIN(TestCliBadNames)
#include "test_cli_bad_names.moc"
