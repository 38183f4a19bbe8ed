// A FLAC save that changes only the comment lays the blocks out itself. Its result must be
// the very bytes the full save through TagLib makes, wherever it takes over, and it must
// leave every file it cannot lay out the same way to that save, untouched.

#include "fixtures.h"
#include "model/flac_chain.h"
#include "model/flac_metadata_layout.h"
#include "model/save_stream.h"
#include "model/tag_room.h"
#include "model/vorbis_fields.h"

#include <QtTest>

#include <taglib/flacfile.h>
#include <taglib/id3v2framefactory.h>
#include <taglib/xiphcomment.h>

#include <vector>

namespace {

struct Block {
    int type;
    QByteArray body;
};

// The blocks and the audio of tagged.flac (STREAMINFO, FLAC_PICTURE, VORBIS_COMMENT, PADDING).
struct Parts {
    std::vector<Block> blocks;
    QByteArray audio;
    QByteArray of(int type) const {
        for (const Block& b : blocks)
            if (b.type == type)
                return b.body;
        return {};
    }
};

Parts tagged_parts() {
    const QByteArray f = fixtures::read(fixtures::path("tagged.flac"));
    Parts parts;
    for (int at = 4;;) {
        const quint8 h = quint8(f[at]);
        const int length = quint8(f[at + 1]) << 16 | quint8(f[at + 2]) << 8 | quint8(f[at + 3]);
        parts.blocks.push_back(Block{h & 0x7F, f.mid(at + 4, length)});
        at += 4 + length;
        if (h & 0x80) {
            parts.audio = f.mid(at);
            return parts;
        }
    }
}

QByteArray flac(const std::vector<Block>& blocks, const QByteArray& audio) {
    QByteArray out("fLaC");
    for (size_t i = 0; i < blocks.size(); ++i) {
        out += char(blocks[i].type | (i + 1 == blocks.size() ? 0x80 : 0));
        out += flac_length_bytes(blocks[i].body.size());
        out += blocks[i].body;
    }
    return out + audio;
}

constexpr int SEEKTABLE = 3;
constexpr int APPLICATION = 2;

QByteArray padding(int n) {
    return QByteArray(n, '\0');
}

// What the full save makes of `path` with this comment: TagLib's save, the comment put back
// as the file held it, the room kept.
QByteArray full_save(const QString& path, const QByteArray& body) {
    SaveStream s(path);
    const FlacLayout before = read_flac_layout(s);
    {
        TagLib::FLAC::File f(&s, TagLib::ID3v2::FrameFactory::instance(), false);
        f.xiphComment(true)->addField("TITLE", "anything", true);
        if (!f.save())
            return {};
    }
    if (!replace_flac_vorbis_comment(s, body))
        return {};
    keep_flac_room(s, before);
    return s.read_at(0, s.size());
}

// The comment of tagged.flac with its title set to `title`.
QByteArray comment_with_title(const QByteArray& comment, const QString& title) {
    VorbisComment c = *parse_vorbis_comment(comment);
    apply_vorbis_changes(c, {{QStringLiteral("title"), title}});
    return render_vorbis_comment(c);
}

} // namespace

class TestFlacMetadataLayout : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void same_bytes_as_the_full_save_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("title");
        const Parts p = tagged_parts();
        const QByteArray info = p.of(0), pic = p.of(FLAC_PICTURE), com = p.of(4);
        const QByteArray seek(54, '\x01'), app = QByteArrayLiteral("TESTapplication data");
        const QString longer(300, QChar(0x00E9));
        QTest::newRow("picture first, longer title")
            << flac({{0, info}, {FLAC_PICTURE, pic}, {4, com}, {1, padding(4000)}}, p.audio)
            << longer;
        QTest::newRow("comment first, shorter title")
            << flac({{0, info}, {4, com}, {FLAC_PICTURE, pic}, {1, padding(4000)}}, p.audio) << "x";
        QTest::newRow("padding in the middle and at the end, other blocks kept in order")
            << flac({{0, info},
                     {1, padding(300)},
                     {APPLICATION, app},
                     {FLAC_PICTURE, pic},
                     {SEEKTABLE, seek},
                     {4, com},
                     {1, padding(1000)}},
                    p.audio)
            << longer;
        QTest::newRow("two pictures, the comment goes before the first")
            << flac({{0, info},
                     {SEEKTABLE, seek},
                     {FLAC_PICTURE, pic},
                     {4, com},
                     {FLAC_PICTURE, pic},
                     {1, padding(2000)}},
                    p.audio)
            << longer;
        QTest::newRow("no picture, the comment goes last")
            << flac({{0, info}, {4, com}, {SEEKTABLE, seek}, {1, padding(2000)}}, p.audio)
            << longer;
        QTest::newRow("comment last, no padding, shorter title")
            << flac({{0, info}, {FLAC_PICTURE, pic}, {4, com}}, p.audio) << "";
        QTest::newRow("same length")
            << flac({{0, info}, {4, com}, {FLAC_PICTURE, pic}, {1, padding(50)}}, p.audio)
            << "Same length title";
    }
    void same_bytes_as_the_full_save() {
        QFETCH(QByteArray, file);
        QFETCH(QString, title);
        fixtures::Workspace ws;
        const QString path = ws.file("a.flac");
        fixtures::write(path, file);
        const QByteArray body = comment_with_title(tagged_parts().of(4), title);
        const QByteArray expected = full_save(path, body);
        QVERIFY(!expected.isEmpty());
        SaveStream s(path);
        QVERIFY(lay_out_flac_comment(s, body));
        QCOMPARE(s.size(), qint64(file.size())); // the audio stays where it is
        QVERIFY(s.read_at(0, s.size()) == expected);
        QVERIFY(!s.moves_original()); // so it can be written in place
    }

    // Files the full save treats differently (their ID3 tags rendered again, a second
    // comment dropped, the audio moved) or that it must judge first (a broken chain).
    void left_to_the_full_save_data() {
        QTest::addColumn<QByteArray>("file");
        const Parts p = tagged_parts();
        const QByteArray info = p.of(0), pic = p.of(FLAC_PICTURE), com = p.of(4);
        const QByteArray plain = flac({{0, info}, {4, com}, {1, padding(4000)}}, p.audio);
        QTest::newRow("ID3v1 tag at the end") << plain + "TAG" + QByteArray(125, 'x');
        QTest::newRow("ID3v2 tag before the marker")
            << QByteArray("ID3\x04\0\0\0\0\0\0", 10) + plain;
        QTest::newRow("two comments")
            << flac({{0, info}, {4, com}, {4, com}, {1, padding(4000)}}, p.audio);
        QTest::newRow("a picture block with bytes after its picture") << flac(
            {{0, info}, {4, com}, {FLAC_PICTURE, pic + "junk"}, {1, padding(4000)}}, p.audio);
        QTest::newRow("no comment") << flac({{0, info}, {1, padding(4000)}}, p.audio);
        QTest::newRow("no room for the longer comment")
            << flac({{0, info}, {4, com}, {FLAC_PICTURE, pic}}, p.audio);
        QTest::newRow("no audio frame after the last block")
            << flac({{0, info}, {4, com}, {1, padding(4000)}}, "not audio");
    }
    void left_to_the_full_save() {
        QFETCH(QByteArray, file);
        fixtures::Workspace ws;
        const QString path = ws.file("a.flac");
        fixtures::write(path, file);
        SaveStream s(path);
        QVERIFY(!lay_out_flac_comment(
            s, comment_with_title(tagged_parts().of(4), QString(100, QChar('L')))));
        QVERIFY(!s.changed());
    }
};

QTEST_GUILESS_MAIN(TestFlacMetadataLayout)
#include "test_flac_metadata_layout.moc"
