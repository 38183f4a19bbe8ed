// corvanel-cli run as a script would run it: output, exit status, and the files it leaves.

#include "../model/file_probe.h"
#include "cli_run.h"
#include "fixtures.h"
#include "model/audio_file.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

namespace {

// The keys of a JSON text in the order they are written, as dotted paths ("tags.title").
QStringList keys_in_order(const QString& text) {
    // QJsonObject does not keep the written order of its keys, so the text is scanned by hand. For
    // {"path":"a","tags":{"title":"x"}} the result is path, tags, tags.title. The text must be one
    // well-formed object.
    QStringList keys, stack;
    // last_string holds the latest string, be it key or value; only a colon after it makes it a
    // key. pending_key keeps that key in case its value turns out to be an object.
    QString last_string, pending_key;
    bool in_string = false;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // Inside a string, braces and colons are plain text, so a value such as "0:00" adds no
        // key.
        if (in_string) {
            // The character after a backslash is taken as it stands, so an escaped quote does not
            // end the string.
            if (c == '\\')
                last_string += text[++i];
            else if (c == '"')
                in_string = false;
            else
                last_string += c;
            continue;
        }
        if (c == '"') {
            in_string = true;
            last_string.clear();
        } else if (c == ':') {
            pending_key = last_string;
            keys << (stack + QStringList{pending_key}).join('.');
        } else if (c == '{') {
            // The outer brace comes before any key, so an empty list marks it and nothing is
            // pushed. Later braces push the key they belong to, which becomes the prefix of the
            // keys inside.
            if (!keys.isEmpty()) // an object as a value, not the outer one
                stack << pending_key;
        } else if (c == '}') {
            // The outer closing brace finds the stack empty, since its opening brace pushed
            // nothing.
            if (!stack.isEmpty())
                stack.removeLast();
        }
    }
    return keys;
}

// setFileTime works only on an open file. A failure aborts the whole run, since the date compared
// later would mean nothing.
void set_mtime(const QString& path, const QDateTime& when) {
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite) ||
        !file.setFileTime(when, QFileDevice::FileModificationTime))
        qFatal("cannot set the time of %s", qPrintable(path));
}

QString sha1(const QByteArray& bytes) {
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex());
}

// The order counts: it is the order in which show must write the tags, and the key comparison
// fails if either side changes alone.
const QStringList TAG_KEYS = {"albumartist", "artist", "album", "discnumber", "tracknumber",
                              "title",       "date",   "genre", "composer",   "comment"};

} // namespace

// The program runs as a separate process, so the tests judge it by exit status, output and the
// files on disk, which they read back directly or through AudioFile. Each test works on copies in
// its own workspace.
class TestCli : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void show_a_tagged_file() {
        fixtures::Workspace ws;
        const QString path = ws.copy("aac.m4a");
        // The time is set as local time because modified_date is expected to show the same clock
        // reading, with no zone.
        set_mtime(path, QDateTime(QDate(2020, 1, 2), QTime(3, 4, 5), Qt::LocalTime));
        const Run r = cli({"show", "--thumbnails", path});
        QCOMPARE(r.status, 0);
        QCOMPARE(r.lines.size(), 1);

        // A parent key is listed before its children, as the scan meets "tags" before the brace
        // that opens it.
        QStringList expected_keys = {"path", "ok", "tags"};
        for (const QString& k : TAG_KEYS)
            expected_keys << "tags." + k;
        expected_keys << "info";
        for (const char* k :
             {"file_type", "sample_rate", "bit_depth", "codec", "duration", "modified_date"})
            expected_keys << QString("info.") + k;
        expected_keys << "cover";
        for (const char* k : {"bytes", "sha1", "format", "width", "height", "thumb_width",
                              "thumb_height", "thumb_error"})
            expected_keys << QString("cover.") + k;
        expected_keys << "riff_info";
        QCOMPARE(keys_in_order(r.lines[0]), expected_keys);

        const QJsonObject o = json(r.lines[0]);
        QCOMPARE(o["path"].toString(), path);
        QCOMPARE(o["ok"].toBool(), true);
        const QJsonObject tags = o["tags"].toObject();
        QCOMPARE(tags["title"].toString(), QString("Fixture Title"));
        QCOMPARE(tags["tracknumber"].toString(), QString("3"));
        QCOMPARE(tags["comment"].toString(), QString("Fixture comment"));
        const QJsonObject info = o["info"].toObject();
        QCOMPARE(info["file_type"].toString(), QString("M4A"));
        QCOMPARE(info["sample_rate"].toString(), QString("44100 Hz"));
        QCOMPARE(info["codec"].toString(), QString("AAC"));
        QCOMPARE(info["duration"].toString(), QString("0:00"));
        QCOMPARE(info["modified_date"].toString(), QString("2020-01-02 03:04:05"));
        const QJsonObject cover = o["cover"].toObject();
        const QByteArray jpg = fixtures::read(fixtures::path("cover.jpg"));
        // Size and hash are compared with the fixture image itself, so show has to report the
        // embedded picture byte for byte.
        QCOMPARE(cover["bytes"].toInt(), jpg.size());
        QCOMPARE(cover["sha1"].toString(), sha1(jpg));
        QCOMPARE(cover["format"].toString(), QString("JPEG"));
        QCOMPARE(cover["width"].toInt(), 300);
        QCOMPARE(cover["height"].toInt(), 150);
        // The thumbnail keeps the 2:1 shape: 300 by 150 scaled by 2/3 gives 200 by 100.
        QCOMPARE(cover["thumb_width"].toInt(), 200);
        QCOMPARE(cover["thumb_height"].toInt(), 100);
        QCOMPARE(o["riff_info"].toBool(), false);
    }

    // Absent tags are "", no cover is null, a WAV's INFO list shows; a failing file gets
    // its own line and makes the exit status 1 while the others are still shown.
    void show_several_files_with_one_failing() {
        fixtures::Workspace ws;
        const QString wav = ws.copy("info.wav");
        const QString bad = ws.copy("not_audio.mp3");
        const QString mp3 = ws.copy("untagged.mp3");
        const Run r = cli({"show", wav, bad, mp3});
        QCOMPARE(r.status, 1);
        QCOMPARE(r.lines.size(), 3);
        const QJsonObject first = json(r.lines[0]);
        QCOMPARE(first["ok"].toBool(), true);
        // isNull is false for an absent key here, so the key has to be written with the value
        // null.
        QVERIFY(first["cover"].isNull());
        QCOMPARE(first["riff_info"].toBool(), true);
        // The default "missing" tells an absent key from an empty value: only a tag written as ""
        // compares equal to the empty string.
        for (const QString& k : TAG_KEYS)
            QCOMPARE(first["tags"].toObject()[k].toString(QString("missing")), QString());
        // The object of a failed file ends after the error; it has no empty tags, info or cover.
        QCOMPARE(keys_in_order(r.lines[1]), (QStringList{"path", "ok", "error"}));
        const QJsonObject failed = json(r.lines[1]);
        QCOMPARE(failed["path"].toString(), bad);
        QCOMPARE(failed["ok"].toBool(), false);
        QVERIFY2(failed["error"].toString().startsWith("Failed to load not_audio.mp3: "),
                 qPrintable(failed["error"].toString()));
        QCOMPARE(json(r.lines[2])["info"].toObject()["bit_depth"].toString(), QString("N/A"));

        // The same MP3 alone gives status 0, so the 1 above comes from the bad file.
        QCOMPARE(cli({"show", mp3}).status, 0);
        // song.ogg is never created, yet the error is about the format: the extension is judged
        // before the file is looked for.
        const Run ogg = cli({"show", ws.file("song.ogg")});
        QCOMPARE(ogg.status, 1);
        QCOMPARE(json(ogg.lines.value(0))["error"].toString(),
                 QString("Failed to load song.ogg: Unsupported format: .ogg"));
    }

    void set_tags_and_version() {
        fixtures::Workspace ws;
        const QString path = ws.copy("tagged.mp3");
        // A pair is split at its first equals sign and the key's case does not matter, so
        // "Comment=a=b" stores "a=b" in comment. "artist=" empties that tag.
        Run r = cli({"set", "--id3v2", "4", path, "title=Ünïcödé", "artist=", "Comment=a=b",
                     "tracknumber=4/12"});
        QCOMPARE(r.status, 0);
        // Byte 3 of an ID3v2 header is the major version, so 4 means ID3v2.4.
        QCOMPARE(probe::id3_tag(path).at(3), char(4));
        {
            // The block ends the reader's life before the next run writes to the same file.
            AudioFile f(path);
            QCOMPARE(f.get_tag("title"), QString("Ünïcödé"));
            QCOMPARE(f.get_tag("artist"), QString());
            QCOMPARE(f.get_tag("comment"), QString("a=b"));
            QCOMPARE(f.get_tag("tracknumber"), QString("4/12"));
            // A tag not named on the command line keeps its value.
            QCOMPARE(f.get_tag("album"), QString("Fixture Album"));
        }
        // Without --id3v2 the tag is written as version 2.3, even though the run before left a 2.4
        // tag in this file.
        r = cli({"set", path, "title=Default version"});
        QCOMPARE(r.status, 0);
        QCOMPARE(probe::id3_tag(path).at(3), char(3));
        QCOMPARE(AudioFile(path).get_tag("title"), QString("Default version"));
    }

    void set_with_an_error_writes_nothing_data() {
        QTest::addColumn<QStringList>("args"); // FILE stands for the file
        QTest::addColumn<QString>("file");
        // A good pair comes before the bad one, so an unchanged file shows that the pairs are
        // checked before anything is written.
        QTest::newRow("bad pair among good ones")
            << QStringList{"set", "FILE", "title=New", "no equals sign"} << "tagged.flac";
        QTest::newRow("empty key") << QStringList{"set", "FILE", "=value"} << "tagged.flac";
        QTest::newRow("bad version")
            << QStringList{"set", "--id3v2", "5", "FILE", "title=New"} << "tagged.mp3";
        QTest::newRow("no pairs") << QStringList{"set", "FILE"} << "tagged.mp3";
        QTest::newRow("not audio") << QStringList{"set", "FILE", "title=New"} << "not_audio.wav";
        // Here "read-only" is a marker and no fixture name; the test turns it into a copy of
        // tagged.wav without write permission.
        QTest::newRow("read-only") << QStringList{"set", "FILE", "title=New"} << "read-only";
    }
    void set_with_an_error_writes_nothing() {
        QFETCH(QStringList, args);
        QFETCH(QString, file);
        fixtures::Workspace ws;
        const QString path = ws.copy(file == "read-only" ? "tagged.wav" : file);
        if (file == "read-only")
            QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup));
        const QByteArray before = fixtures::read(path);
        // The anchors limit the replacement to an argument that is exactly FILE.
        args.replaceInStrings(QRegularExpression("^FILE$"), path);
        const Run r = cli(args);
        QCOMPARE(r.status, 1);
        QVERIFY(!r.err.trimmed().isEmpty());
        // The reason goes to standard error, and standard output stays empty.
        QVERIFY(r.lines.isEmpty());
        QCOMPARE(fixtures::read(path), before);
    }

    void cover_round_trip() {
        fixtures::Workspace ws;
        const QString path = ws.copy("untagged.flac");
        const QString image = ws.copy("cover.png", "art.jpg"); // named JPEG, is PNG
        const QByteArray png = fixtures::read(image);

        // With no cover to export the command fails and must not leave an empty target file
        // behind.
        QCOMPARE(cli({"cover", path, "--export", ws.file("none.bin")}).status, 1);
        QVERIFY(!QFile::exists(ws.file("none.bin")));

        QCOMPARE(cli({"cover", path, "--add", image}).status, 0);
        QCOMPARE(cli({"cover", path, "--export", ws.file("out.bin")}).status, 0);
        QCOMPARE(fixtures::read(ws.file("out.bin")), png);
        // The format comes from the image bytes: the picture was added from a file named .jpg but
        // is reported as PNG.
        QCOMPARE(json(cli({"show", path}).lines.value(0))["cover"].toObject()["format"].toString(),
                 QString("PNG"));

        // Restore bytes that are no image: stored as they are, shown without a thumbnail.
        const QByteArray junk = "not an image at all";
        fixtures::write(ws.file("junk.bin"), junk);
        QCOMPARE(cli({"cover", path, "--restore", ws.file("junk.bin")}).status, 0);
        const Run shown = cli({"show", path});
        QCOMPARE(shown.lines.size(), 1); // diagnostics stay off standard output
        const QJsonObject cover = json(shown.lines[0])["cover"].toObject();
        QCOMPARE(cover["bytes"].toInt(), junk.size());
        QCOMPARE(cover["sha1"].toString(), sha1(junk));
        QCOMPARE(cover["format"].toString(), QString("UNKNOWN"));
        QVERIFY(cover["thumb_width"].isNull());
        QVERIFY(cover["thumb_height"].isNull());
        QCOMPARE(cli({"cover", path, "--export", ws.file("junk_out.bin")}).status, 0);
        QCOMPARE(fixtures::read(ws.file("junk_out.bin")), junk);

        QCOMPARE(cli({"cover", path, "--restore-none"}).status, 0);
        QVERIFY(json(cli({"show", path}).lines.value(0))["cover"].isNull());
        // Restoring "no cover" succeeds when there is none already, unlike an export, which fails
        // then.
        QCOMPARE(cli({"cover", path, "--restore-none"}).status, 0);

        // The version option is accepted for a FLAC file too, and the cover is added all the same.
        QCOMPARE(cli({"cover", "--id3v2", "4", path, "--add", image}).status, 0);
        QCOMPARE(cli({"cover", path, "--remove"}).status, 0);
        QVERIFY(!AudioFile(path).get_cover_art_data());
    }

    void cover_id3_version_and_errors() {
        fixtures::Workspace ws;
        const QString path = ws.copy("tagged.wav");
        QCOMPARE(cli({"cover", "--id3v2", "4", path, "--add", fixtures::path("cover.jpg")}).status,
                 0);
        QCOMPARE(probe::id3_tag(path).at(3), char(4));
        // The bytes are taken after the successful add, so the four failing calls below must leave
        // the new cover in place too. They cover two missing input files, no action at all and an
        // unknown action.
        const QByteArray before = fixtures::read(path);
        QCOMPARE(cli({"cover", path, "--add", ws.file("missing.jpg")}).status, 1);
        QCOMPARE(cli({"cover", path, "--restore", ws.file("missing.bin")}).status, 1);
        QCOMPARE(cli({"cover", path}).status, 1);
        QCOMPARE(cli({"cover", path, "--bogus"}).status, 1);
        QCOMPARE(fixtures::read(path), before);
    }

    void strip_riff() {
        fixtures::Workspace ws;
        const QString info = ws.copy("info.wav");
        const QString plain = ws.copy("untagged.wav");
        const QString mp3 = ws.copy("tagged.mp3");
        // Each file gets one line, in argument order. A WAV without an INFO list and an MP3 are
        // both "unchanged", which is not an error.
        Run r = cli({"strip-riff", info, plain, mp3});
        QCOMPARE(r.status, 0);
        QCOMPARE(r.lines, (QStringList{"stripped", "unchanged", "unchanged"}));
        QVERIFY(!probe::chunk_ids(fixtures::read(info)).contains("LIST/INFO"));
        // A second run finds nothing left to strip, so repeating the command does no harm.
        r = cli({"strip-riff", info});
        QCOMPARE(r.lines, QStringList{"unchanged"});
        // The failing file prints no line on standard output, so the single line belongs to info.
        // After a failure, lines can no longer be matched to arguments by position, unlike with
        // show.
        r = cli({"strip-riff", ws.copy("not_audio.wav"), info});
        QCOMPARE(r.status, 1);
        QCOMPARE(r.lines, QStringList{"unchanged"});
    }

    void help_and_version() {
        // Run.lines holds standard output only, so the help text has to be written there and not
        // to standard error.
        Run r = cli({"--help"});
        QCOMPARE(r.status, 0);
        for (const char* verb : {"show", "set", "cover", "strip-riff"})
            QVERIFY2(r.lines.join('\n').contains(verb), verb);
        r = cli({"--version"});
        QCOMPARE(r.status, 0);
        QCOMPARE(r.lines.size(), 1);
        QVERIFY(r.lines[0].startsWith("corvanel-cli "));
        // For an unknown verb or no arguments only a non-zero status is asked for, not a certain
        // value.
        QVERIFY(cli({"frobnicate"}).status != 0);
        QVERIFY(cli({}).status != 0);
    }
};

QTEST_MAIN(TestCli)
#include "test_cli.moc"
