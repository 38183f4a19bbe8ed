// The batch-tool verbs of corvanel-cli (replace, case, strip) and the three-way answer of
// strip-riff, run as a script would run them.

#include "cli_run.h"
#include "fixtures.h"
#include "model/audio_file.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

namespace {

// Each line as "filename tag: before -> after", checked to hold exactly the five members.
QStringList changes(const Run& r) {
    QStringList out;
    for (const QString& line : r.lines) {
        const QJsonObject o = QJsonDocument::fromJson(line.toUtf8()).object();
        // QJsonObject gives its keys sorted, hence the alphabetical list. A line that is not JSON
        // parses to an empty object and is caught here too. The message comes back as the whole
        // result, so the caller's failed comparison prints it.
        if (o.keys() != QStringList({"after", "before", "filename", "path", "tag"}))
            return {"unexpected line: " + line};
        if (QFileInfo(o["path"].toString()).fileName() != o["filename"].toString())
            return {"path and name differ: " + line};
        // One arg call with four texts fills the places in a single pass, so a %1 inside a tag
        // value is left as it is.
        out << QString("%1 %2: %3 -> %4")
                   .arg(o["filename"].toString(), o["tag"].toString(), o["before"].toString(),
                        o["after"].toString());
    }
    return out;
}

// Each line of strip as "path true|false", checked to hold exactly those two members.
QStringList stripped(const Run& r) {
    QStringList out;
    for (const QString& line : r.lines) {
        const QJsonObject o = QJsonDocument::fromJson(line.toUtf8()).object();
        // isBool is checked apart because toBool would read a string or a number as false and hide
        // the wrong type.
        if (o.keys() != QStringList({"path", "stripped"}) || !o["stripped"].isBool())
            return {"unexpected line: " + line};
        out << o["path"].toString() + (o["stripped"].toBool() ? " true" : " false");
    }
    return out;
}

// Opens the file anew on each call, so what a test compares was read from disk and not taken from
// the command's own report.
QString tag(const QString& path, const QString& key) {
    return AudioFile(path).get_tag(key);
}

} // namespace

// The tests work on copies in a Workspace of their own and look at a run from several sides: exit
// status, printed lines, error text and what the files hold afterwards.
class TestCliTools : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void replace_writes_every_matching_value() {
        fixtures::Workspace ws;
        const QString b = ws.copy("tagged.flac", "b.flac");
        const QString a = ws.copy("tagged.mp3", "a.mp3");
        const QByteArray before = fixtures::read(a);
        // ffmpeg wrote the fixtures' comments under other names, so they read empty here.
        const QStringList expected = {"b.flac albumartist: Fixture Band -> X Band",
                                      "b.flac artist: Fixture Artist -> X Artist",
                                      "b.flac album: Fixture Album -> X Album",
                                      "b.flac title: Fixture Title -> X Title",
                                      "b.flac composer: Fixture Composer -> X Composer",
                                      "a.mp3 title: Fixture Title -> X Title"};

        // A dry run shows the same lines and writes nothing.
        Run r = cli({"replace", "--find", "fixture", "--replace", "X", "--dry-run", b, "--tags",
                     "title", a});
        QCOMPARE(r.status, 1); // "--tags" after the first file is a file name that is missing
        // Both files with the default tags: ten changes, five of them the b.flac lines checked
        // below. The find text is lower case and still matches Fixture, as case is ignored unless
        // --case-sensitive is given.
        r = cli({"replace", "--dry-run", "--find", "fixture", "--replace", "X", b, a});
        QCOMPARE(r.status, 0);
        QCOMPARE(changes(r).size(), 10);
        QCOMPARE(fixtures::read(a), before);

        // Finding all five matches again also shows that the dry run left b.flac alone.
        r = cli({"replace", "--find", "fixture", "--replace", "X", b});
        QCOMPARE(r.status, 0);
        QCOMPARE(changes(r), expected.mid(0, 5));
        // TITLE and title name the same tag, which is changed and reported once. The other matches
        // in a.mp3 stay because --tags narrows the run, as the artist check below shows.
        r = cli({"replace", "--tags", "TITLE,title", "--find", "FIXTURE", "--replace", "X", a});
        QCOMPARE(changes(r), expected.mid(5));
        QCOMPARE(tag(a, "title"), QString("X Title"));
        QCOMPARE(tag(a, "artist"), QString("Fixture Artist"));
        QCOMPARE(tag(b, "composer"), QString("X Composer"));
        QCOMPARE(tag(b, "genre"), QString("Rock"));
    }

    void replace_texts_are_taken_literally_data() {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("title");
        QTest::newRow("case sensitive finds nothing")
            << QStringList{"--find", "fixture", "--replace", "X", "--case-sensitive"}
            << "Fixture Title";
        QTest::newRow("case sensitive")
            << QStringList{"--case-sensitive", "--find", "Fixture", "--replace", "x"} << "x Title";
        // The C++ literal stands for \1$1, which a regex replacement could expand to a captured
        // group; it must arrive in the title unchanged.
        QTest::newRow("group reference")
            << QStringList{"--find", "Title", "--replace", "\\1$1"} << "Fixture \\1$1";
        // As a pattern, e.T would match the e, space and T in the middle of Fixture Title; taken
        // literally it occurs nowhere, so the title stays.
        QTest::newRow("regex characters")
            << QStringList{"--find", "e.T", "--replace", "!"} << "Fixture Title";
        QTest::newRow("spaces only")
            << QStringList{"--find", " ", "--replace", "  "} << "Fixture  Title";
        QTest::newRow("no replacement deletes") << QStringList{"--find", "Fixture "} << "Title";
        QTest::newRow("everything deleted removes the tag")
            << QStringList{"--find", "Fixture Title"} << "";
        QTest::newRow("line break in the replacement")
            << QStringList{"--find", " ", "--replace", "\n"} << "Fixture\nTitle";
    }
    void replace_texts_are_taken_literally() {
        QFETCH(QStringList, options);
        QFETCH(QString, title);
        fixtures::Workspace ws;
        const QString path = ws.copy("tagged.wav");
        const Run r = cli(QStringList{"replace", "--tags", "title"} + options + QStringList{path});
        QCOMPARE(r.status, 0);
        QCOMPARE(tag(path, "title"), title);
        // A value that does not change prints no line, and finding nothing is still a success with
        // status 0.
        QCOMPARE(r.lines.size(), title == "Fixture Title" ? 0 : 1);
    }

    void case_converts_the_default_tags() {
        fixtures::Workspace ws;
        const QString path = ws.copy("aac.m4a");
        // Without --tags four tags are converted; composer is not among them, which the check
        // after the list confirms.
        Run r = cli({"case", "--mode", "upper", path});
        QCOMPARE(r.status, 0);
        QCOMPARE(changes(r), (QStringList{"aac.m4a albumartist: Fixture Band -> FIXTURE BAND",
                                          "aac.m4a artist: Fixture Artist -> FIXTURE ARTIST",
                                          "aac.m4a album: Fixture Album -> FIXTURE ALBUM",
                                          "aac.m4a title: Fixture Title -> FIXTURE TITLE"}));
        QCOMPARE(tag(path, "composer"), QString("Fixture Composer"));
        // The names are given as comment,genre but genre is reported first: the lines do not
        // follow the order of the option.
        r = cli({"case", "--mode", "lower", "--tags", "comment,genre", path});
        QCOMPARE(changes(r), (QStringList{"aac.m4a genre: Rock -> rock",
                                          "aac.m4a comment: Fixture comment -> fixture comment"}));
        // Starts from the lower-case rock left by the previous call, and shows that --id3v2 is
        // accepted for an M4A file as well.
        r = cli({"case", "--mode", "title", "--tags", "genre", "--id3v2", "4", path});
        QCOMPARE(changes(r), QStringList{"aac.m4a genre: rock -> Rock"});
        r = cli({"case", "--mode", "title", "--tags", "genre", path});
        QCOMPARE(r.status, 0);
        QVERIFY(r.lines.isEmpty()); // nothing left to change
    }

    void case_upper_sharp_s_in_an_id3_tag() {
        fixtures::Workspace ws;
        const QString path = ws.copy("tagged.mp3");
        {
            // The inner block destroys this AudioFile before the command opens the same path.
            AudioFile f(path);
            f.set_tag("title", QString::fromUtf8("Straße"));
            f.save(4);
        }
        // The sharp s becomes SS, so six letters grow to seven; a conversion that maps one letter
        // to one letter would fail here.
        const Run r = cli({"case", "--mode", "upper", "--id3v2", "4", "--tags", "title", path});
        QCOMPARE(r.status, 0);
        QCOMPARE(tag(path, "title"), QString("STRASSE"));
    }

    void strip_removes_tags_and_cover() {
        fixtures::Workspace ws;
        const QString wav = ws.copy("tagged.wav");
        const QString flac = ws.copy("tagged.flac");
        const QString locked = ws.copy("tagged.mp3");
        // Read permission is kept so that the bytes can still be compared; what the command must
        // fail at is the write.
        QFile::setPermissions(locked, QFile::ReadOwner | QFile::ReadGroup);
        const QByteArray locked_bytes = fixtures::read(locked);
        const QByteArray flac_bytes = fixtures::read(flac);

        Run r = cli({"strip", "--dry-run", flac});
        QCOMPARE(r.status, 0);
        QCOMPARE(stripped(r), QStringList{flac + " true"});
        QCOMPARE(fixtures::read(flac), flac_bytes);

        // Four arguments but three lines: the missing file is named on the error output alone,
        // while the locked one gets false. The FLAC comes last to show that failures do not end
        // the run.
        r = cli({"strip", wav, locked, ws.file("missing.mp3"), flac});
        QCOMPARE(r.status, 1);
        QCOMPARE(stripped(r), (QStringList{wav + " true", locked + " false", flac + " true"}));
        QVERIFY(r.err.contains("tagged.mp3: Permission denied"));
        QVERIFY(r.err.contains("missing.mp3"));
        QCOMPARE(fixtures::read(locked), locked_bytes);
        for (const QString& path : {wav, flac}) {
            AudioFile f(path);
            for (const char* key : {"title", "artist", "tracknumber", "comment", "date"})
                QCOMPARE(f.get_tag(key), QString());
            QVERIFY(!f.has_cover());
        }
        // mood is a name that replace --tags refuses as unknown, and strip leaves such a field in
        // place.
        QCOMPARE(AudioFile(flac).get_tag("mood"), QString("calm"));
    }

    // A WAV that could not be rewritten is reported as such, not as one without INFO.
    void strip_riff_reports_a_failure() {
        fixtures::Workspace ws;
        const QString locked = ws.copy("info.wav", "locked.wav");
        const QString open = ws.copy("info.wav", "open.wav");
        QFile::setPermissions(locked, QFile::ReadOwner | QFile::ReadGroup);
        const QByteArray before = fixtures::read(locked);
        // The locked file comes first, so the second answer also shows that work goes on after a
        // failure. The answers are bare words, one per file, not JSON.
        const Run r = cli({"strip-riff", locked, open});
        QCOMPARE(r.status, 1);
        QCOMPARE(r.lines, (QStringList{"failed", "stripped"}));
        QVERIFY(r.err.contains("Permission denied"));
        QCOMPARE(fixtures::read(locked), before);
    }

    // Several threads write the files; each still gets its own number, in the order given.
    void number_on_several_threads() {
        fixtures::Workspace ws;
        QStringList args{"--jobs", "3", "number", "--no-zero-pad"};
        QStringList paths;
        const QStringList sources{"tagged.mp3", "tagged.wav", "tagged.flac", "aac.m4a"};
        // Eight files go round the four formats twice: 0.mp3, 1.wav, 2.flac, 3.m4a, 4.mp3 and so
        // on. File 0 must then get track number 1, file 7 number 8.
        for (int i = 0; i < 8; ++i) {
            const QString source = sources[i % 4];
            paths << ws.copy(source, QString("%1.%2").arg(i).arg(source.section('.', 1)));
        }
        const Run r = cli(args + paths);
        QCOMPARE(r.status, 0);
        QCOMPARE(r.lines.size(), 8);
        for (int i = 0; i < 8; ++i) {
            QCOMPARE(json(r.lines[i])["path"].toString(), paths[i]);
            QCOMPARE(tag(paths[i], "tracknumber"), QString::number(i + 1));
        }
    }

    // FILE stands for the path of a real copy, filled in by the test; message is a piece of text
    // that the error output must contain.
    void bad_arguments_change_nothing_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("message");
        QTest::newRow("replace without find") << QStringList{"replace", "FILE"} << "--find";
        QTest::newRow("replace with empty find")
            << QStringList{"replace", "--find", "", "FILE"} << "--find";
        QTest::newRow("find without value") << QStringList{"replace", "--find"} << "takes a value";
        QTest::newRow("unknown tag")
            << QStringList{"replace", "--tags", "mood", "--find", "a", "FILE"} << "mood";
        QTest::newRow("unknown option")
            << QStringList{"replace", "--find", "a", "--regex", "FILE"} << "--regex";
        QTest::newRow("no file") << QStringList{"replace", "--find", "a"} << "no file";
        QTest::newRow("bad version")
            << QStringList{"replace", "--id3v2", "5", "--find", "a", "FILE"} << "3 or 4";
        QTest::newRow("case without mode") << QStringList{"case", "FILE"} << "--mode";
        QTest::newRow("case, bad mode")
            << QStringList{"case", "--mode", "sentence", "FILE"} << "--mode";
        QTest::newRow("case of a date")
            << QStringList{"case", "--mode", "upper", "--tags", "date", "FILE"} << "date";
        QTest::newRow("strip takes no tags")
            << QStringList{"strip", "--tags", "title", "FILE"} << "--tags";
        QTest::newRow("no threads") << QStringList{"--jobs", "0", "strip", "FILE"} << "--jobs";
        QTest::newRow("threads not a number")
            << QStringList{"--jobs", "two", "strip", "FILE"} << "--jobs";
    }
    void bad_arguments_change_nothing() {
        QFETCH(QStringList, args);
        QFETCH(QString, message);
        fixtures::Workspace ws;
        const QString path = ws.copy("tagged.mp3");
        const QByteArray before = fixtures::read(path);
        // Replaces the text wherever it occurs in an argument, so a row must not use FILE for
        // anything but the path.
        args.replaceInStrings("FILE", path);
        const Run r = cli(args);
        // Status 1 with no printed line: the arguments are refused as a whole, so even a valid
        // path among them keeps its bytes.
        QCOMPARE(r.status, 1);
        QVERIFY(r.lines.isEmpty());
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
        QCOMPARE(fixtures::read(path), before);
    }
};

QTEST_GUILESS_MAIN(TestCliTools)
#include "test_cli_tools.moc"
