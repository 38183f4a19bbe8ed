// corvanel-cli fix-encoding on files that old taggers wrote: legacy bytes in Latin-1 frames,
// one file per encoding, beside files that are right and must stay as they are. What it
// writes is read back with mutagen.

#include "cli_run.h"
#include "external_readers.h"
#include "fixtures.h"
#include "legacy_text_frames.h"

#include <QJsonArray>
#include <QTextCodec>
#include <QtTest>

namespace {

// Checks that fix-encoding repairs text stored under the wrong encoding and leaves correct text as
// it was. Damaged files are made by encoding known text with a codec and putting the bytes in
// Latin-1 frames, so the expected repair is the starting text and the expected wrong reading is
// the same bytes decoded as Latin-1. changes() folds the JSON lines of a run into short strings
// that can be compared as one list, while mutagen_text() reads the files without the program's own
// tag code. The guess draws on the tags and files given together, so what a test passes in one run
// matters.
QString u(const char16_t* s) {
    return QString::fromUtf16(s);
}

QByteArray bytes_in(const QString& codec, const QString& text) {
    return QTextCodec::codecForName(codec.toLatin1())->fromUnicode(text);
}

// A frame holds an array of values, of which the first is returned. A missing frame gives an empty
// string, because each JSON step falls back to an empty value.
QString mutagen_text(const QString& path, const QString& frame) {
    return external::mutagen_read(path)["tags"].toObject()[frame].toArray().first().toString();
}

// Each line as "filename tag: before -> after [encoding]".
QStringList changes(const Run& r) {
    QStringList out;
    for (const QString& line : r.lines) {
        const QJsonObject o = json(line);
        // keys() returns the names sorted, so this list must stay alphabetical. On any other set
        // of keys the offending line becomes the whole result, and the caller's comparison fails
        // and shows it.
        if (o.keys() != QStringList({"after", "before", "encoding", "filename", "path", "tag"}))
            return {"unexpected line: " + line};
        // Passing the five values in one arg() call fills the places in one pass, so a "%1" inside
        // a title is not taken for a place.
        out << QString("%1 %2: %3 -> %4 [%5]")
                   .arg(o["filename"].toString(), o["tag"].toString(), o["before"].toString(),
                        o["after"].toString(), o["encoding"].toString());
    }
    return out;
}

} // namespace

class TestCliFixEncoding : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void repairs_each_encoding_data() {
        QTest::addColumn<QString>("codec"); // how the fixture's bytes were made
        QTest::addColumn<QString>("name");  // what the tool reports
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("artist");
        // The version decides the next column: ID3v2.3 has no UTF-8 text, so "3" goes with UTF-16
        // (1), while "4" goes with UTF-8 (3).
        QTest::addColumn<QString>("id3v2");
        QTest::addColumn<int>("frame_encoding"); // mutagen's: 1 UTF-16, 3 UTF-8
        QTest::newRow("Shift_JIS")
            << "Shift_JIS"
            << "Shift_JIS" << u(u"夜空の向こう") << u(u"山田太郎") << "3" << 1;
        QTest::newRow("GBK") << "GBK"
                             << "GBK" << u(u"月亮代表我的心") << u(u"张学友") << "4" << 3;
        QTest::newRow("Big5") << "Big5"
                              << "Big5" << u(u"恰似你的溫柔") << u(u"鄧麗君") << "3" << 1;
        // The bytes are made with windows-949, a superset of EUC-KR, but the tool reports the
        // family under the name EUC-KR.
        QTest::newRow("EUC-KR") << "windows-949"
                                << "EUC-KR" << u(u"너를 위해") << u(u"김민수") << "3" << 1;
        QTest::newRow("Windows-1251")
            << "windows-1251"
            << "Windows-1251" << u(u"Группа крови") << u(u"Кино") << "4" << 3;
        QTest::newRow("KOI8-R") << "KOI8-R"
                                << "KOI8-R" << u(u"Песня о друге") << u(u"Владимир Высоцкий") << "3"
                                << 1;
        // The curly quotes are the bytes 92, 93 and 94, where Latin-1 has control codes. Without
        // them the text would be plain ASCII with nothing to repair.
        QTest::newRow("Windows-1252")
            << "windows-1252"
            << "Windows-1252" << u(u"Don’t Stop") << u(u"“Live” Band") << "3" << 1;
        // Here é is the two bytes C3 A9, which Latin-1 reads as "Ã©", so the title starts out as
        // "Les MisÃ©rables".
        QTest::newRow("UTF-8") << "UTF-8"
                               << "UTF-8" << u(u"Les Misérables") << u(u"Ça va") << "3" << 1;
    }
    void repairs_each_encoding() {
        QFETCH(QString, codec);
        QFETCH(QString, name);
        QFETCH(QString, title);
        QFETCH(QString, artist);
        QFETCH(QString, id3v2);
        QFETCH(int, frame_encoding);
        fixtures::Workspace ws;
        const QString bad = ws.copy("untagged.mp3", "bad.mp3");
        const QString right = ws.copy("untagged.mp3", "right.mp3");
        const QString western = ws.copy("untagged.mp3", "western.mp3");
        QVERIFY(legacy_frames::write_latin1(
            bad, {{"TIT2", bytes_in(codec, title)}, {"TPE1", bytes_in(codec, artist)}}));
        // The same words already right, and Western words that are right in Latin-1.
        QCOMPARE(cli({"set", right, "title=" + title, "artist=" + artist}).status, 0);
        // The ö and ß are the bytes F6 DF: bytes above ASCII are not by themselves a reason for
        // repair.
        QVERIFY(legacy_frames::write_latin1(
            western, {{"TIT2", u(u"Größe").toLatin1()}, {"TPE1", u(u"Þú ert").toLatin1()}}));
        const QString bad_title = QString::fromLatin1(bytes_in(codec, title));
        const QString bad_artist = QString::fromLatin1(bytes_in(codec, artist));
        // The list is compared exactly, so artist must come before title, and a line for right.mp3
        // or western.mp3 would fail the test.
        const QStringList expected = {
            QString("bad.mp3 artist: %1 -> %2 [%3]").arg(bad_artist, artist, name),
            QString("bad.mp3 title: %1 -> %2 [%3]").arg(bad_title, title, name)};

        const Run dry = cli({"fix-encoding", "--dry-run", bad, right, western});
        QCOMPARE(dry.status, 0);
        QCOMPARE(changes(dry), expected);
        // The frame still gives the wrong reading, so the dry run reported the repair without
        // saving it.
        QCOMPARE(mutagen_text(bad, "TIT2"), bad_title);

        const Run r = cli({"fix-encoding", "--id3v2", id3v2, bad, right, western});
        QCOMPARE(r.status, 0);
        QCOMPARE(changes(r), expected);
        QCOMPARE(mutagen_text(bad, "TIT2"), title);
        QCOMPARE(mutagen_text(bad, "TPE1"), artist);
        const QMap<QString, int> encodings = legacy_frames::frame_encodings(bad);
        // The map holds the tag's major version under "version", beside the encodings keyed by
        // frame name.
        QCOMPARE(encodings.value("version"), id3v2.toInt());
        QCOMPARE(encodings.value("TIT2"), frame_encoding);
        QCOMPARE(mutagen_text(right, "TIT2"), title);
        QCOMPARE(mutagen_text(western, "TIT2"), u(u"Größe"));
        QCOMPARE(mutagen_text(western, "TPE1"), u(u"Þú ert"));
        // 0 is ID3's code for Latin-1. The equal text above could not show this, since the same
        // word stored as UTF-16 reads back the same.
        QCOMPARE(legacy_frames::frame_encodings(western).value("TIT2"), 0); // never rewritten

        // Run again: nothing is left to repair.
        QVERIFY(cli({"fix-encoding", bad, right, western}).lines.isEmpty());
    }

    // A one-letter title alone reads as well in another encoding; its album settles it, and
    // --encoding overrides the guess.
    void album_and_forced_encoding() {
        fixtures::Workspace ws;
        const QString a = ws.copy("untagged.mp3", "a.mp3");
        const QString b = ws.copy("untagged.mp3", "b.mp3");
        const QByteArray album = bytes_in("windows-949", u(u"겨울 이야기"));
        // The title here has three syllables and the album is shared with b.mp3, which gives the
        // guess far more bytes to judge than one syllable does.
        QVERIFY(legacy_frames::write_latin1(
            a, {{"TIT2", bytes_in("windows-949", u(u"첫사랑"))}, {"TALB", album}}));
        QVERIFY(legacy_frames::write_latin1(
            b, {{"TIT2", bytes_in("windows-949", u(u"밤"))}, {"TALB", album}}));
        // Limiting --tags to title keeps the album out of the evidence, which leaves the two bytes
        // of a single syllable.
        const Run alone = cli({"fix-encoding", "--dry-run", "--tags", "title", b});
        QCOMPARE(alone.lines.size(), 1);
        // This pins the wrong guess on purpose. If the lone title came out right, the next run
        // would no longer show what the album adds.
        QVERIFY(json(alone.lines[0])["after"].toString() != u(u"밤"));

        const Run together = cli({"fix-encoding", "--tags", "title,album", a, b});
        QCOMPARE(together.status, 0);
        QCOMPARE(mutagen_text(b, "TIT2"), u(u"밤"));
        QCOMPARE(mutagen_text(b, "TALB"), u(u"겨울 이야기"));

        const QString c = ws.copy("untagged.mp3", "c.mp3");
        // This file has no album, so nothing but the option can settle the encoding.
        QVERIFY(legacy_frames::write_latin1(c, {{"TIT2", bytes_in("windows-949", u(u"밤"))}}));
        // cp949 is accepted as another name for the encoding; the report still uses the name
        // EUC-KR.
        const Run forced = cli({"fix-encoding", "--encoding", "cp949", c});
        QCOMPARE(forced.status, 0);
        QCOMPARE(json(forced.lines.value(0))["encoding"].toString(), QString("EUC-KR"));
        QCOMPARE(mutagen_text(c, "TIT2"), u(u"밤"));
    }

    void bad_arguments_change_nothing_data() {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("unknown encoding") << QStringList{"--encoding", "EBCDIC"};
        // The test appends the file path after these arguments, so the path lands where the
        // encoding name belongs.
        QTest::newRow("encoding without name") << QStringList{"--encoding"};
        // The key exists, but it holds a number and not text that could be repaired, so naming it
        // is refused.
        QTest::newRow("number tag") << QStringList{"--tags", "tracknumber"};
    }
    void bad_arguments_change_nothing() {
        QFETCH(QStringList, args);
        fixtures::Workspace ws;
        const QString bad = ws.copy("untagged.mp3", "bad.mp3");
        QVERIFY(legacy_frames::write_latin1(bad, {{"TIT2", bytes_in("KOI8-R", u(u"Город"))}}));
        const Run r = cli(QStringList{"fix-encoding"} + args + QStringList{bad});
        QCOMPARE(r.status, 1);
        QVERIFY(r.err.contains("usage: corvanel-cli fix-encoding"));
        QVERIFY(r.lines.isEmpty());
        // A repair would have produced the Russian word; the frame must still hold its bytes as
        // Latin-1 reads them.
        QCOMPARE(mutagen_text(bad, "TIT2"), QString::fromLatin1(bytes_in("KOI8-R", u(u"Город"))));
    }
};

QTEST_GUILESS_MAIN(TestCliFixEncoding)
#include "test_cli_fix_encoding.moc"
