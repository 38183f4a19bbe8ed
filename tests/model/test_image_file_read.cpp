// Image files are read for embedding only when they are regular files of a bounded size that
// begin like a JPEG or a PNG; whatever else stands at the name is refused with its reason.
#include "model/image_file_read.h"

#include "fixtures.h"
#include "image_entries.h"
#include "watchdog.h"

#include <QtTest>

using image_entries::Entry;

namespace {

ImageFileRead read_guarded(const QString& path) {
    const Watchdog watchdog(30);
    return read_image_file(path);
}

} // namespace

class TestImageFileRead : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void refuses_data() {
        QTest::addColumn<Entry>("entry");
        QTest::addColumn<QString>("reason");
        image_entries::add_hostile_rows();
        QTest::newRow("empty file") << Entry::Empty << "the image file is empty";
        QTest::newRow("missing") << Entry::Missing << "No such file or directory";
        QTest::newRow("dangling link") << Entry::DanglingLink << "No such file or directory";
    }
    void refuses() {
        QFETCH(Entry, entry);
        QFETCH(QString, reason);
        fixtures::Workspace ws;
        const QString path = ws.file("image.jpg");
        image_entries::make(entry, path);
        if (QTest::currentTestFailed())
            return;
        const ImageFileRead read = read_guarded(path);
        QCOMPARE(read.error, reason);
        QVERIFY(!read.bytes);
    }

    // The kind is told by the first bytes alone, whatever the name says.
    void reads_by_signature_data() {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<bool>("taken");
        QTest::newRow("JPEG") << "cover.jpg" << true;
        QTest::newRow("PNG under a JPEG name") << "cover.png" << true;
        QTest::newRow("audio file") << "tagged.flac" << false;
    }
    void reads_by_signature() {
        QFETCH(QString, fixture);
        QFETCH(bool, taken);
        fixtures::Workspace ws;
        const QString path = ws.copy(fixture, "image.jpg");
        const ImageFileRead read = read_guarded(path);
        QCOMPARE(read.bytes, taken ? std::optional<QByteArray>(fixtures::read(path))
                                   : std::optional<QByteArray>());
        QCOMPARE(read.error, taken ? QString() : QString("not an image"));
    }

    void reads_up_to_the_cap() {
        fixtures::Workspace ws;
        const QString path = ws.file("image.jpg");
        image_entries::make(Entry::AtCap, path);
        const ImageFileRead read = read_guarded(path);
        QVERIFY2(read.bytes, qPrintable(read.error));
        QCOMPARE(qint64(read.bytes->size()), MAX_IMAGE_FILE_BYTES);
    }
};

QTEST_GUILESS_MAIN(TestImageFileRead)
#include "test_image_file_read.moc"
