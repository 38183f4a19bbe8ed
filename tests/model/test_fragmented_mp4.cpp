// A fragmented MP4 file (made for streaming) keeps its audio in fragments after the index,
// each with data offsets of its own. A save that fits where the tags are goes through and
// moves nothing; one that would move the fragments is refused with the file untouched.

#include "external_readers.h"
#include "fixtures.h"
#include "model/audio_file.h"

#include <QJsonArray>
#include <QtTest>

namespace {

// Where the top-level box of `type` ends.
qint64 box_end(const QByteArray& b, const QByteArray& type) {
    for (qint64 at = 0; at + 8 <= b.size();) {
        const qint64 length = qint64(quint8(b[int(at)])) << 24 | quint8(b[int(at) + 1]) << 16 |
                              quint8(b[int(at) + 2]) << 8 | quint8(b[int(at) + 3]);
        if (length < 8)
            return -1;
        if (b.mid(int(at) + 4, 4) == type)
            return at + length;
        at += length;
    }
    return -1;
}

QString mutagen_text(const QString& path, const char* atom) {
    const QJsonObject seen = external::mutagen_read(path);
    return seen["tags"].toObject()[QString::fromUtf8(atom)].toArray().first().toString();
}

} // namespace

class TestFragmentedMp4 : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Shorter values leave room where the old ones were: written in place, the fragments
    // and their index stay byte for byte where they were, and other readers see the values.
    void save_that_fits_moves_nothing() {
        fixtures::Workspace ws;
        const QString path = ws.copy("fragmented.m4a");
        const QByteArray before = fixtures::read(path);
        const qint64 index_end = box_end(before, "moov");
        QVERIFY(index_end > 0 && box_end(before, "moof") > index_end);
        {
            AudioFile f(path);
            QVERIFY(f.get_tag("title").startsWith("Fragmented title"));
            f.set_tag("title", "Short title");
            f.set_tag("artist", "Short artist");
            f.save();
        }
        const QByteArray after = fixtures::read(path);
        QCOMPARE(after.size(), before.size());
        QCOMPARE(box_end(after, "moov"), index_end);
        QVERIFY(after.mid(int(index_end)) == before.mid(int(index_end)));
        QCOMPARE(mutagen_text(path, "\u00A9nam"), QString("Short title"));
        QCOMPARE(mutagen_text(path, "\u00A9ART"), QString("Short artist"));
        AudioFile again(path);
        QCOMPARE(again.get_tag("title"), QString("Short title"));
    }

    // Anything that needs more room than the tags have: refused, nothing written.
    void growth_is_refused_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("cover");
        QTest::newRow("longer title") << "title" << QString(2000, 'T') << false;
        QTest::newRow("new comment") << "comment" << QString(600, 'c') << false;
        QTest::newRow("cover") << QString() << QString() << true;
    }
    void growth_is_refused() {
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(bool, cover);
        fixtures::Workspace ws;
        const QString path = ws.copy("fragmented.m4a");
        const QByteArray before = fixtures::read(path);
        AudioFile f(path);
        if (!key.isEmpty())
            f.set_tag(key, value);
        if (cover)
            f.set_cover_art_data(fixtures::read(fixtures::path("cover.jpg")));
        try {
            f.save();
            QFAIL("the save went through");
        } catch (const AudioFileError& e) {
            QVERIFY2(e.text.contains("fragmented MP4: the tag cannot grow here"),
                     qPrintable(e.text));
        }
        QVERIFY(fixtures::read(path) == before);
        QVERIFY(AudioFile(path).get_tag("title").startsWith("Fragmented title"));
    }
};

QTEST_GUILESS_MAIN(TestFragmentedMp4)
#include "test_fragmented_mp4.moc"
