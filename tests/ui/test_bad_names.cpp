// The window given a name that is not valid UTF-8, beside a file whose name is that name's
// decoded text: every way in reports the named file as not loaded, with the reason, and
// never opens the neighbour in its place.

#include "model/audio_paths.h"
#include "model/local_names.h"
#include "raw_names.h"
#include "window_fixture.h"

#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

using raw_names::BAD;
using raw_names::LOOKALIKE;

namespace {

enum class Way { CommandLine, AddFolder, AddFiles, DropFile, DropFolder };

void drop(Corvanel& w, const QList<QUrl>& urls) {
    QMimeData data;
    data.setUrls(urls);
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&w, &enter);
    QDropEvent event(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&w, &event);
}

QUrl file_url(const QByteArray& bytes) {
    return QUrl::fromEncoded("file://" + bytes.toPercentEncoding("/"));
}

} // namespace

Q_DECLARE_METATYPE(Way)

class TestBadNames : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void every_way_in_data() {
        QTest::addColumn<Way>("way");
        QTest::addColumn<bool>("in_folder"); // the bad name is a folder's, not the file's
        QTest::newRow("command line, file") << Way::CommandLine << false;
        QTest::newRow("command line, folder") << Way::CommandLine << true;
        QTest::newRow("add folder, file") << Way::AddFolder << false;
        QTest::newRow("add folder, subfolder") << Way::AddFolder << true;
        QTest::newRow("add files") << Way::AddFiles << false;
        QTest::newRow("add files, in a folder") << Way::AddFiles << true;
        QTest::newRow("dropped file") << Way::DropFile << false;
        QTest::newRow("dropped file in a folder") << Way::DropFile << true;
        QTest::newRow("dropped folder") << Way::DropFolder << false;
        QTest::newRow("dropped folder, subfolder") << Way::DropFolder << true;
    }
    void every_way_in() {
        QFETCH(Way, way);
        QFETCH(bool, in_folder);
        WindowFixture f;
        raw_names::Cleanup cleanup(f.ws.root());
        const QByteArray root = raw_names::bytes(f.ws.root()) + '/';
        // root/bad\xff.flac and root/bad\uFFFD.flac, or the same names as folders, each
        // holding a.flac.
        const QByteArray bad = in_folder ? root + BAD + "/a.flac" : root + BAD + ".flac";
        const QByteArray lookalike =
            in_folder ? root + LOOKALIKE + "/a.flac" : root + LOOKALIKE + ".flac";
        if (in_folder) {
            raw_names::make_folder(root + BAD);
            raw_names::make_folder(root + LOOKALIKE);
        }
        const QByteArray bad_bytes = fixtures::read(fixtures::path("tagged.flac"));
        const QByteArray lookalike_bytes = fixtures::read(fixtures::path("untagged.flac"));
        raw_names::write(bad, bad_bytes);
        raw_names::write(lookalike, lookalike_bytes);
        const QString lookalike_text = QFile::decodeName(lookalike);

        bool lookalike_given = true; // the way in names the neighbour too, as it should
        switch (way) {
        case Way::CommandLine:
            // As main hands over argv: the named entry alone.
            f.w().load_files(
                audio_files_from_arguments({path_from_local_bytes(in_folder ? root + BAD : bad)}));
            lookalike_given = false;
            break;
        case Way::AddFolder:
            f.prompts.names.push_back(f.ws.root());
            f.w().add_folder();
            break;
        case Way::AddFiles:
            // The dialog decodes what it lists: it gives the same text for both files.
            f.prompts.file_lists.push_back({lookalike_text});
            f.w().add_files();
            lookalike_given = false;
            break;
        case Way::DropFile:
            drop(f.w(), {file_url(bad)});
            lookalike_given = false;
            break;
        case Way::DropFolder:
            drop(f.w(), {QUrl::fromLocalFile(f.ws.root())});
            break;
        }

        QStringList loaded;
        for (const auto& file : f.w().audio_files)
            loaded << file->filepath;
        QCOMPARE(loaded, lookalike_given ? QStringList{lookalike_text} : QStringList{});
        QCOMPARE(f.status(), QString("Loaded %1 files (Total: %1) / Skipped 1 unsupported files")
                                 .arg(lookalike_given ? 1 : 0));
        const QStringList boxes = f.prompts.box_lines();
        QCOMPARE(boxes.size(), 1);
        QVERIFY2(boxes[0].startsWith("warning|Files Not Loaded|"), qPrintable(boxes[0]));
        const QString name = QFile::decodeName(in_folder ? QByteArray("a.flac") : BAD + ".flac");
        QVERIFY2(boxes[0].contains("\n" + name + ": the file name is not valid UTF-8"),
                 qPrintable(boxes[0]));

        // Loading only reads: the named file is as it was.
        QCOMPARE(raw_names::read(bad), bad_bytes);
        QCOMPARE(raw_names::read(lookalike), lookalike_bytes);
    }
};

QTEST_MAIN(TestBadNames)
#include "test_bad_names.moc"
