// Pictures larger than a container's size fields can state are refused before anything is
// written, and the check after a save walks the FLAC metadata chain as the reference decoder
// does, so a block whose length was cut short cannot pass for a whole file.

#include "external_readers.h"
#include "fixtures.h"
#include "model/audio_file.h"
#include "model/flac_chain.h"
#include "model/format_limits.h"
#include "model/save_check.h"
#include "model/save_stream.h"

#include <QtTest>

#include <taglib/flacfile.h>
#include <taglib/flacpicture.h>
#include <taglib/tbytevectorstream.h>

namespace {

// A JPEG start followed by padding: enough for every size rule, cheap to make.
QByteArray jpeg_of_size(qint64 size) {
    QByteArray bytes(int(size), '\0');
    bytes.replace(0, 4, QByteArray("\xFF\xD8\xFF\xE0", 4));
    return bytes;
}

// 20 MiB of JPEG whose bytes 4 MiB in read as a last (padding) block header. A FLAC block
// length keeps the low 24 bits of this picture's size, so a chain written with it goes on
// there, and TagLib, which then stops looking, takes the damaged file for whole.
QByteArray jpeg_misleading_flac() {
    QByteArray data = jpeg_of_size(20 * 1024 * 1024);
    data.replace(0x400000, 4, QByteArray("\x81\0\0\0", 4));
    return data;
}

// A block header and body; `last` sets the last-block flag.
QByteArray block(int type, const QByteArray& body, bool last = false) {
    return QByteArray(1, char(type | (last ? 0x80 : 0))) + flac_length_bytes(body.size()) + body;
}

QByteArray streaminfo(bool last = false) {
    return block(0, QByteArray(34, '\x11'), last);
}

const QByteArray FRAME_SYNC("\xFF\xF8\x69\x08", 4);

void verify_flac_whole(const QString& path) {
    const external::Result tested = external::flac_test(path);
    QVERIFY2(tested.exit_code == 0, qPrintable(tested.output));
    const external::Result listed = external::metaflac_list(path);
    QVERIFY2(listed.exit_code == 0, qPrintable(listed.output));
}

} // namespace

class TestFormatLimits : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // One byte past what the format can hold: the save fails with the limit named, and the
    // file is left byte for byte as it was.
    void oversized_picture_is_refused_data() {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<QString>("limit");
        QTest::addColumn<bool>("misleading"); // jpeg_misleading_flac() instead of the size
        const qint64 jpeg_mime = qstrlen("image/jpeg");
        QTest::newRow("flac, 20 MiB") << "tagged.flac" << qint64(0) << "16777215" << true;
        QTest::newRow("flac, one byte over")
            << "untagged.flac" << FLAC_BLOCK_MAX - flac_picture_block_size(0, jpeg_mime, 0) + 1
            << "16777215" << false;
        const qint64 id3_over =
            ID3V2_TAG_MAX - id3_picture_frame_size(0, jpeg_mime, qstrlen("Front Cover")) + 1;
        QTest::newRow("mp3, one byte over") << "tagged.mp3" << id3_over << "268435455" << false;
        QTest::newRow("wav, one byte over") << "tagged.wav" << id3_over << "268435455" << false;
        // Every frame within the limit, the whole tag beyond it: a picture frame of the largest
        // size an ID3v2 tag can state, beside the file's other frames. Written, its size
        // would wrap around.
        QTest::newRow("mp3, whole tag over")
            << "tagged.mp3" << id3_over - 1 << "268435455" << false;
        QTest::newRow("wav, whole tag over")
            << "tagged.wav" << id3_over - 1 << "268435455" << false;
    }
    void oversized_picture_is_refused() {
        QFETCH(QString, fixture);
        QFETCH(qint64, size);
        QFETCH(QString, limit);
        QFETCH(bool, misleading);
        fixtures::Workspace ws;
        const QString path = ws.copy(fixture);
        const QByteArray before = fixtures::read(path);
        AudioFile f(path);
        f.set_tag("title", "kept out too");
        f.set_cover_art_data(misleading ? jpeg_misleading_flac() : jpeg_of_size(size));
        try {
            f.save();
            QFAIL("the save went through");
        } catch (const AudioFileError& e) {
            QVERIFY2(e.text.contains(limit) && e.text.contains("too large"), qPrintable(e.text));
        }
        QVERIFY(fixtures::read(path) == before);
        if (fixture.endsWith(".flac"))
            verify_flac_whole(path);
    }

    // Text has the same bound in FLAC: all fields share one block.
    void flac_text_beyond_a_block_is_refused() {
        fixtures::Workspace ws;
        const QString path = ws.copy("tagged.flac");
        const QByteArray before = fixtures::read(path);
        AudioFile f(path);
        f.set_tag("lyrics", QString(int(FLAC_BLOCK_MAX), QChar('a')));
        try {
            f.save();
            QFAIL("the save went through");
        } catch (const AudioFileError& e) {
            QVERIFY2(e.text.contains("16777215") && e.text.contains("too large"),
                     qPrintable(e.text));
        }
        QVERIFY(fixtures::read(path) == before);
    }

    // The largest picture a FLAC block holds is written, and other readers take the file.
    void flac_picture_at_the_limit_is_written() {
        fixtures::Workspace ws;
        const QString path = ws.copy("tagged.flac");
        const QByteArray picture =
            jpeg_of_size(FLAC_BLOCK_MAX - flac_picture_block_size(0, qstrlen("image/jpeg"), 0));
        {
            AudioFile f(path);
            f.set_cover_art_data(picture);
            f.save();
        }
        verify_flac_whole(path);
        QCOMPARE(external::mutagen_read(path)["pictures"].toInt(), 1);
        const auto read = AudioFile(path).get_cover_art_data();
        QVERIFY(read && *read == picture);
    }

    // The file an unchecked save of a 20 MiB picture leaves: TagLib cuts the block length to
    // 24 bits and still opens the result, the reference tools do not. The check after a save
    // must not take it for whole.
    void picture_with_its_length_cut_fails_the_save_check() {
        fixtures::Workspace ws;
        const QString path = ws.copy("tagged.flac");
        {
            TagLib::FLAC::File raw(QFile::encodeName(path).constData(), false);
            auto* picture = new TagLib::FLAC::Picture;
            picture->setMimeType("image/jpeg");
            const QByteArray data = jpeg_misleading_flac();
            picture->setData(TagLib::ByteVector(data.constData(), unsigned(data.size())));
            raw.addPicture(picture);
            QVERIFY(raw.save());
        }
        QVERIFY(external::flac_test(path).exit_code != 0);
        AudioFile opened(path); // TagLib takes it for whole
        SaveStream stream(path);
        QVERIFY(stream.isOpen());
        QVERIFY_EXCEPTION_THROWN(check_new_content_opens(stream, AudioFile::Format::Flac),
                                 AudioFileError);
    }

    void chain_rules_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("problem"); // start of the problem text; "" for none
        const QByteArray start = "fLaC" + streaminfo();
        QTest::newRow("audio after the last block")
            << start + block(1, QByteArray(8, '\0'), true) + FRAME_SYNC << "";
        QTest::newRow("variable block size sync")
            << start + block(1, "", true) + QByteArray("\xFF\xF9\x69\x08", 4) << "";
        QTest::newRow("no audio frames at all") << start + block(4, "x", true) << "";
        QTest::newRow("only an ID3v1 tag after the metadata")
            << "fLaC" + streaminfo(true) + "TAG" + QByteArray(125, ' ') << "";
        QTest::newRow("behind an ID3v2 tag")
            << QByteArray("ID3\x03\0\0\0\0\0\x02\0\0", 12) + "fLaC" + streaminfo(true) + FRAME_SYNC
            << "";
        // A 20 MiB picture written with its 24-bit length cut: the chain goes on inside it.
        const QByteArray cut_picture = QByteArray(1, char(6)) + flac_length_bytes(0x400000) +
                                       QByteArray(0x400000 + 16, '\0') + FRAME_SYNC;
        QTest::newRow("length cut short") << start + cut_picture << "a metadata block";
        QTest::newRow("length past the end")
            << start + QByteArray(1, char(0x81)) + flac_length_bytes(100) + QByteArray(10, '\0')
            << "a metadata block";
        QTest::newRow("no last block") << start + block(1, "abc") << "the metadata ends";
        QTest::newRow("junk after the last block") << start + block(1, "abc", true) + "junk"
                                                   << "no audio frame";
        QTest::newRow("a block after the last one")
            << start + block(1, "abc", true) + block(1, "", true) + FRAME_SYNC << "no audio frame";
        QTest::newRow("streaminfo not first")
            << "fLaC" + block(1, "ab") + streaminfo(true) + FRAME_SYNC << "a metadata block";
        QTest::newRow("two streaminfo blocks")
            << start + streaminfo(true) + FRAME_SYNC << "a metadata block";
        QTest::newRow("short streaminfo")
            << "fLaC" + block(0, QByteArray(20, '\0'), true) + FRAME_SYNC << "a metadata block";
        QTest::newRow("no marker") << "OggS" + streaminfo(true) << "no FLAC stream marker";
    }
    void chain_rules() {
        QFETCH(QByteArray, content);
        QFETCH(QString, problem);
        TagLib::ByteVector bytes(content.constData(), unsigned(content.size()));
        TagLib::ByteVectorStream stream(bytes);
        const FlacChain chain = walk_flac_chain(stream);
        if (problem.isEmpty())
            QVERIFY2(chain.problem.isEmpty(), qPrintable(chain.problem));
        else
            QVERIFY2(chain.problem.startsWith(problem), qPrintable(chain.problem));
    }
};

QTEST_GUILESS_MAIN(TestFormatLimits)
#include "test_format_limits.moc"
