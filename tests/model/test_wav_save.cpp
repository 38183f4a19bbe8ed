// What a save does to a WAV file's chunks: one "id3 " chunk, no INFO list, every other
// chunk and the audio data byte for byte, a correct RIFF size.

#include "external_readers.h"
#include "file_probe.h"
#include "fixtures.h"
#include "model/audio_file.h"

#include <QtTest>

#include <taglib/id3v2tag.h>
#include <taglib/wavfile.h>

using probe::chunk;
using probe::riff;

namespace {

// Ids are lower-cased before comparing, so "ID3 " and "id3 " both count: a save that left an old
// upper-case chunk beside its new one would give 2.
int count_id3_chunks(const QByteArray& file) {
    int n = 0;
    for (const auto& c : probe::chunks(file))
        n += c.id.toLower() == "id3 ";
    return n;
}

// Reads the title without going through AudioFile, so the class under test does not vouch for
// itself. A file that is invalid or has no ID3v2 tag gives a null string, which fails the
// comparison with any real title.
QString taglib_title(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    TagLib::RIFF::WAV::File f(name.constData(), false);
    if (!f.isValid() || !f.hasID3v2Tag())
        return QString();
    return QString::fromStdWString(f.ID3v2Tag()->title().toWString());
}

} // namespace

// Each slot works on a file in a workspace of its own, saves it through AudioFile and then judges
// the bytes on disk as well as what a fresh load returns.
class TestWavSave : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // QTest runs this before save() and calls save() once per row. The expected ids leave out the
    // tag, so a row does not fix where the tag lands.
    void save_data() {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QList<QByteArray>>("ids_after"); // the chunks but the tag
        const QByteArray tagged = fixtures::read(fixtures::path("tagged.wav"));
        const QByteArray upper = fixtures::read(fixtures::path("upper_id3.wav"));
        const QByteArray info = fixtures::read(fixtures::path("info.wav"));
        const QByteArray plain = fixtures::read(fixtures::path("untagged.wav"));
        // The rows with two ID3 chunks use these same bytes for both. Two tags that differed would
        // make the save refuse the file, as different_id3_chunks_are_refused() shows.
        const QByteArray tag = probe::chunk_data(tagged, "id3 ");
        const QByteArray fmt = chunk("fmt ", probe::chunk_data(plain, "fmt "));
        const QByteArray data = chunk("data", probe::chunk_data(plain, "data"));
        // The "labl" payload is five bytes long, an odd length, which RIFF follows with a pad
        // byte. This list must survive although it shares the "LIST" id with INFO.
        const QByteArray adtl = chunk("LIST", "adtl" + chunk("labl", "abcde"));
        // The explicit length of 10 keeps the closing NUL: nine characters and the zero. Without
        // it the QByteArray would stop before the NUL.
        const QByteArray info_list =
            chunk("LIST", "INFO" + chunk("INAM", QByteArray("Old title\0", 10)));

        QTest::newRow("fmt INFO data id3") << tagged << QList<QByteArray>{"fmt ", "data"};
        QTest::newRow("ID3 chunk renamed") << upper << QList<QByteArray>{"fmt ", "data"};
        QTest::newRow("INFO, no tag") << info << QList<QByteArray>{"fmt ", "data"};
        QTest::newRow("no tag") << plain << QList<QByteArray>{"fmt ", "data"};
        QTest::newRow("both id3 and ID3, INFO last, adtl between")
            << riff(fmt + chunk("ID3 ", tag) + data + adtl + chunk("id3 ", tag) + info_list)
            << QList<QByteArray>{"fmt ", "data", "LIST/adtl"};
        // The chunks to be replaced or dropped lie ahead of the audio here, so the data chunk may
        // have to move while its bytes stay the same.
        QTest::newRow("tag before the data") << riff(fmt + chunk("id3 ", tag) + info_list + data)
                                             << QList<QByteArray>{"fmt ", "data"};
        // TagLib's own WAV save leaves the ID3 chunk and then the INFO list after the data.
        QTest::newRow("ID3 and INFO after the data")
            << riff(fmt + data + chunk("ID3 ", tag) + info_list)
            << QList<QByteArray>{"fmt ", "data"};
        QTest::newRow("INFO, adtl, then the tag at the end")
            << riff(fmt + data + info_list + adtl + chunk("id3 ", tag))
            << QList<QByteArray>{"fmt ", "data", "LIST/adtl"};
    }
    void save() {
        QFETCH(QByteArray, input);
        QFETCH(QList<QByteArray>, ids_after);
        // A new workspace for each version makes the second save start from the row's input too,
        // not from the result of the first.
        for (int version : {3, 4}) {
            fixtures::Workspace ws;
            // The copy only provides a path; its contents are replaced by the row's input on the
            // next line.
            const QString path = ws.copy("untagged.wav");
            fixtures::write(path, input);
            {
                // The inner block destroys this object before the file is read back, so the checks
                // see what reached the disk.
                AudioFile f(path);
                // The "ü" lies outside ASCII, so a wrongly encoded text frame shows up in the
                // title checks.
                f.set_tag("title", "Chunk Title ü");
                f.save(version);
            }
            const QByteArray after = fixtures::read(path);
            // The RIFF size leaves out its own eight-byte header: a file of 108 bytes must say
            // 100.
            QCOMPARE(probe::read_le32(after, 4), quint32(after.size() - 8));
            QCOMPARE(count_id3_chunks(after), 1);
            QVERIFY(!probe::chunk_data(after, "id3 ").isEmpty()); // lower-case name
            QVERIFY(!probe::chunk_ids(after).contains("LIST/INFO"));
            QList<QByteArray> ids = probe::chunk_ids(after);
            ids.removeAll("id3 ");
            QCOMPARE(ids, ids_after);
            QCOMPARE(probe::chunk_data(after, "data"), probe::chunk_data(input, "data"));
            QCOMPARE(probe::chunk_data(after, "fmt "), probe::chunk_data(input, "fmt "));
            // Byte 3 of an ID3v2 tag, right after "ID3", is its major version.
            QCOMPARE(int(probe::id3_tag(path).at(3)), version);
            QCOMPARE(taglib_title(path), QString("Chunk Title ü"));
            AudioFile again(path);
            QCOMPARE(again.get_tag("title"), QString("Chunk Title ü"));
            QVERIFY(!again.has_riff_info());
        }
    }

    // A recording cut short: the data chunk runs past the end of the file. The tag chunk
    // must not end up inside it, where no reader would find it.
    void data_chunk_cut_short() {
        const QByteArray plain = fixtures::read(fixtures::path("tagged.wav"));
        const QByteArray data = chunk("data", probe::chunk_data(plain, "data"));
        // Half of the whole data chunk is kept, header included, while the header still declares
        // the full length. With 1000 bytes of audio the chunk is 1008 bytes long; 504 remain, of
        // which 496 are audio.
        const QByteArray input =
            riff(chunk("fmt ", probe::chunk_data(plain, "fmt ")) +
                 chunk("id3 ", probe::chunk_data(plain, "id3 ")) + data.left(data.size() / 2));
        fixtures::Workspace ws;
        const QString path = ws.file("cut.wav");
        fixtures::write(path, input);
        {
            AudioFile f(path);
            QCOMPARE(f.get_tag("title"), QString("Fixture Title"));
            f.set_tag("title", "Rescued");
            f.save(3);
        }
        const QByteArray after = fixtures::read(path);
        QCOMPARE(count_id3_chunks(after), 1);
        // The tag has to stay ahead of the data: anything appended would fall within the length
        // the data header claims.
        QCOMPARE(probe::chunk_ids(after), (QList<QByteArray>{"fmt ", "id3 ", "data"}));
        QVERIFY(after.endsWith(data.left(data.size() / 2)));
        AudioFile again(path);
        QCOMPARE(again.get_tag("title"), QString("Rescued"));
        // The artist was not set here, so it shows that the rest of the old tag was carried over.
        QCOMPARE(again.get_tag("artist"), QString("Fixture Artist"));
    }

    // A second ID3 chunk with a tag of its own: readers show the first, and the save would
    // replace both with one. Its frames are not dropped without a word: nothing is written.
    // (Copies of the first tag go, as the table above shows.)
    void different_id3_chunks_are_refused() {
        fixtures::Workspace ws;
        const QString path = ws.copy("double_id3.wav");
        const QByteArray before = fixtures::read(path);
        // Makes sure the fixture really holds two different tags; with equal ones the save would
        // be allowed and the test would prove nothing.
        QVERIFY(probe::chunk_data(before, "ID3 ") != probe::chunk_data(before, "id3 "));
        AudioFile f(path);
        QCOMPARE(f.get_tag("title"), QString("Fixture Title"));
        f.set_tag("title", "Only one of them");
        try {
            f.save(3);
            QFAIL("the save went through");
        } catch (const AudioFileError& e) {
            // The message has to name both chunk ids and say that the file was left alone, so the
            // user can tell what stands in the way.
            QVERIFY2(e.text.contains("two different ID3 tags") && e.text.contains("\"ID3 \"") &&
                         e.text.contains("\"id3 \"") && e.text.contains("nothing was written"),
                     qPrintable(e.text));
        }
        QCOMPARE(fixtures::read(path), before);
    }

    // Zeros after the last chunk stay after it, behind the new tag; nothing else changes.
    void zero_tail_stays_behind_the_tag() {
        fixtures::Workspace ws;
        const QString path = ws.copy("zero_tail.wav");
        const QByteArray input = fixtures::read(path);
        QVERIFY(input.endsWith(QByteArray(4096, '\0')));
        {
            AudioFile f(path);
            f.set_tag("title", "Before the zeros");
            f.save(4);
        }
        const QByteArray after = fixtures::read(path);
        QVERIFY(after.endsWith(QByteArray(4096, '\0')));
        // Eight zero bytes look like a chunk header with a length of 0, so the tail is cut off
        // before the ids are listed.
        const QByteArray chunks = after.left(after.size() - 4096);
        QCOMPARE(probe::chunk_ids(chunks), (QList<QByteArray>{"fmt ", "data", "id3 "}));
        QCOMPARE(probe::chunk_data(after, "data"), probe::chunk_data(input, "data"));
        QCOMPARE(taglib_title(path), QString("Before the zeros"));
        QCOMPARE(AudioFile(path).get_tag("artist"), QString("Fixture Artist"));
        // Mutagen is a reader independent of TagLib, so both have to find the tag in front of the
        // zeros.
        const QJsonObject seen = external::mutagen_read(path);
        QCOMPARE(seen["tags"].toObject()["TIT2"].toArray().first().toString(),
                 QString("Before the zeros"));
    }

    // Saving again replaces the chunk rather than adding one, and a cover goes in it too.
    void repeated_saves_keep_one_chunk() {
        fixtures::Workspace ws;
        const QString path = ws.copy("tagged.wav");
        const QByteArray data = probe::chunk_data(fixtures::read(path), "data");
        AudioFile f(path);
        // One object does all the saves, so whatever it remembers of the file must still fit after
        // each of them. The versions go 3, 4, 3, which also rewrites the tag in a different
        // version each time.
        for (int i = 0; i < 3; ++i) {
            f.set_tag("title", QString("Take %1").arg(i));
            f.save(i % 2 ? 4 : 3);
        }
        // No save() follows, so the checks below pass only if this call writes the file itself.
        QVERIFY(f.add_cover_art(ws.copy("cover.jpg"), 4));
        const QByteArray after = fixtures::read(path);
        QCOMPARE(count_id3_chunks(after), 1);
        QCOMPARE(probe::chunk_data(after, "data"), data);
        QCOMPARE(probe::read_le32(after, 4), quint32(after.size() - 8));
        AudioFile again(path);
        // "Take 2" is the title of the last pass; writing the cover must not lose it.
        QCOMPARE(again.get_tag("title"), QString("Take 2"));
        // A missing cover becomes an empty array and fails the comparison.
        QCOMPARE(again.get_cover_art_data().value_or(QByteArray()),
                 fixtures::read(fixtures::path("cover.jpg")));
    }
};

// The Q_OBJECT class is defined in a .cpp, so its moc output has to be included here, after the
// class.
QTEST_MAIN(TestWavSave)
#include "test_wav_save.moc"
