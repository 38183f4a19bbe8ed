// The read-only stream that loads go through: every read answers what the file holds there,
// wherever TagLib seeks, however much it asks for, and at the end of the file.

#include "fixtures.h"
#include "model/read_stream.h"

#include <QRandomGenerator>
#include <QtTest>

namespace {

QByteArray from(const TagLib::ByteVector& v) {
    return QByteArray(v.data(), int(v.size()));
}

} // namespace

class TestReadStream : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void reads_match_the_file_data() {
        QTest::addColumn<int>("size");
        QTest::newRow("smaller than a window") << 3000;
        QTest::newRow("several windows") << 300000;
    }
    void reads_match_the_file() {
        QFETCH(int, size);
        fixtures::Workspace ws;
        QByteArray bytes(size, '\0');
        QRandomGenerator random(7);
        for (char& c : bytes)
            c = char(random.bounded(256));
        const QString path = ws.file("data.bin");
        fixtures::write(path, bytes);

        ReadStream stream(path);
        QVERIFY(stream.isOpen());
        QVERIFY(stream.readOnly());
        QCOMPARE(stream.length(), long(size));
        // Small and large reads, forwards and backwards, across window edges and past the end.
        for (int i = 0; i < 400; ++i) {
            const long at = long(random.bounded(size + 100));
            const int length =
                i % 10 == 0 ? int(random.bounded(200000)) : int(random.bounded(5000));
            stream.seek(at);
            QCOMPARE(stream.tell(), at);
            const QByteArray got = from(stream.readBlock(length));
            QCOMPARE(got, bytes.mid(at, length));
            QCOMPARE(stream.tell(), at + long(got.size()));
        }
        stream.seek(-10, TagLib::IOStream::End);
        QCOMPARE(from(stream.readBlock(100)), bytes.right(10));
        stream.seek(-20, TagLib::IOStream::Current);
        QCOMPARE(from(stream.readBlock(4)), bytes.mid(size - 20, 4));
        stream.seek(-1); // before the start: stays where it was
        QCOMPARE(stream.tell(), long(size - 16));
    }

    void missing_file_is_not_open() {
        fixtures::Workspace ws;
        ReadStream stream(ws.file("gone.mp3"));
        QVERIFY(!stream.isOpen());
        QVERIFY(stream.readBlock(10).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestReadStream)
#include "test_read_stream.moc"
