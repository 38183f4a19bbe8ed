// The name verbs of corvanel-cli as a script runs them: one JSON line per file in the order
// given, files on disk afterwards, and refusals that change nothing.

#include "cli_run.h"
#include "fixtures.h"
#include "model/audio_file.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

namespace {

// Checks the verbs that link file names and tags: rename builds a name from tags, fromname reads
// tags out of a name, and number writes track numbers by position. Most tests run a verb on
// copies, then compare its JSON lines with the names and tags on disk, often after a dry run that
// must leave both alone. Some lines are compared as raw text, which fixes the order of keys and
// the spacing as well; others are parsed for one field. A bad file is left out by rename and
// fromname, but stops number altogether.
QString tag(const QString& path, const QString& key) {
    return AudioFile(path).get_tag(key);
}

} // namespace

class TestCliNames : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void rename_dry_run_then_real() {
        fixtures::Workspace ws;
        const QString a = ws.copy("tagged.mp3", "a.mp3");
        const QString b = ws.copy("untagged.flac", "b.flac");
        const QString c = ws.copy("tagged.wav", "Fixture Title.wav");
        // The spaces around {title} do not reach the new name, as the first line below shows.
        Run r = cli({"rename", "--pattern", " {title} ", "--dry-run", a, b, c});
        QCOMPARE(r.status, 0);
        QCOMPARE(r.lines.size(), 3);
        QCOMPARE(r.lines[0], QString("{\"path\": \"%1\", \"current_name\": \"a.mp3\", "
                                     "\"new_name\": \"Fixture Title.mp3\", \"status\": "
                                     "\"rename\"}")
                                 .arg(a));
        // b.flac has no title, so the pattern gives no name at all. It is marked invalid with an
        // empty new_name, and the run still ends with 0.
        QCOMPARE(json(r.lines[1])["status"].toString(), QString("invalid"));
        QCOMPARE(json(r.lines[1])["new_name"].toString(), QString());
        // This file already has the name its title gives. It does not clash with the new name of
        // a.mp3, because the extensions differ.
        QCOMPARE(json(r.lines[2])["status"].toString(), QString("unchanged"));
        QVERIFY(QFile::exists(a));

        r = cli({"rename", "--pattern", "{track} {title}", "--no-zero-pad", a, b});
        QCOMPARE(r.status, 0);
        // The tag holds "3/12": the total is dropped, and without padding the number stays 3, not
        // 03.
        QCOMPARE(json(r.lines[0])["new_name"].toString(), QString("3 Fixture Title.mp3"));
        QVERIFY(!QFile::exists(a));
        QVERIFY(QFile::exists(ws.file("3 Fixture Title.mp3")));
        // With no track and no title the pattern leaves nothing to name the file by, so b.flac
        // stays where it is.
        QVERIFY(QFile::exists(b));
    }

    // Control characters in tags never reach a name on disk.
    void rename_replaces_control_characters() {
        fixtures::Workspace ws;
        const QString a = ws.copy("tagged.mp3", "a.mp3");
        // The escape \x1b ends at the bracket, which is no hex digit, so the value holds ESC, a
        // tab, a newline and DEL among ordinary characters.
        QCOMPARE(cli({"set", a, "title=-x\x1b[1m\tB\nC\x7f"}).status, 0);
        const Run r = cli({"rename", "--pattern", "{title}", a});
        QCOMPARE(r.status, 0);
        // Each of the four control characters becomes one underscore, while the leading dash and
        // the "[1m" are kept.
        QCOMPARE(json(r.lines.value(0))["new_name"].toString(), QString("-x_[1m_B_C_.mp3"));
        // Listing the folder shows the name that really reached the disk, and that the old one is
        // gone.
        QCOMPARE(QDir(ws.root()).entryList(QDir::Files), QStringList{"-x_[1m_B_C_.mp3"});
    }

    void rename_with_conflict_renames_nothing() {
        fixtures::Workspace ws;
        const QString a = ws.copy("tagged.mp3", "a.mp3");
        const QString b = ws.copy("tagged.mp3", "b.mp3");
        const QString c = ws.copy("tagged.flac", "c.flac");
        // a and b would both become "Fixture Title.mp3". c would become "Fixture Title.flac",
        // which is free.
        const Run r = cli({"rename", "--pattern", "{title}", a, b, c});
        QCOMPARE(r.status, 1);
        QCOMPARE(json(r.lines[0])["status"].toString(), QString("conflict"));
        QCOMPARE(json(r.lines[1])["status"].toString(), QString("conflict"));
        // The status tells what the file's own name allows. c is fit to be renamed and is still
        // left alone, because one conflict stops the whole run.
        QCOMPARE(json(r.lines[2])["status"].toString(), QString("rename"));
        QVERIFY(r.err.contains("conflicting"));
        QVERIFY(QFile::exists(a) && QFile::exists(b) && QFile::exists(c));
    }

    void fromname_values_in_pattern_order() {
        fixtures::Workspace ws;
        const QString a = ws.copy("tagged.mp3", "1 - Song - Live.mp3");
        const QString b = ws.copy("tagged.flac", "Nothing.flac");
        Run r = cli({"fromname", "--pattern", "{track} - {title}", "--dry-run", a, b});
        QCOMPARE(r.status, 0);
        // The name splits at the first " - ", so the rest, with its own dash, goes to the title:
        // "1 - Song - Live" gives track 01 and title "Song - Live".
        QCOMPARE(r.lines[0], QString("{\"path\": \"%1\", \"filename\": \"1 - Song - Live.mp3\", "
                                     "\"values\": {\"track\": \"01\", \"title\": \"Song - "
                                     "Live\"}, \"valid\": true}")
                                 .arg(a));
        // "Nothing" has no " - " to split at. A name that does not fit gives null values and does
        // not change the status.
        QCOMPARE(r.lines[1], QString("{\"path\": \"%1\", \"filename\": \"Nothing.flac\", "
                                     "\"values\": null, \"valid\": false}")
                                 .arg(b));
        QCOMPARE(tag(a, "title"), QString("Fixture Title"));

        r = cli({"fromname", "--pattern", "{title} - {track}", "--no-zero-pad", "--id3v2", "4",
                 ws.copy("tagged.mp3", "Intro - 007.mp3"), b});
        QCOMPARE(r.status, 0);
        // The track is taken as a number, so "007" becomes 7 once padding is off.
        QCOMPARE(json(r.lines[0])["values"].toObject()["track"].toString(), QString("7"));
        QCOMPARE(tag(ws.file("Intro - 007.mp3"), "tracknumber"), QString("7"));
        QCOMPARE(tag(ws.file("Intro - 007.mp3"), "title"), QString("Intro"));
        // The file that did not fit the pattern keeps its title instead of getting an empty one.
        QCOMPARE(tag(b, "title"), QString("Fixture Title"));
    }

    void number_in_given_order() {
        fixtures::Workspace ws;
        const QString a = ws.copy("tagged.mp3", "a.mp3");
        const QString m = ws.copy("aac.m4a", "m.m4a");
        const QString f = ws.copy("tagged.flac", "f.flac");
        // Numbers follow the order of the arguments, not the names: f gets 9, m gets 9 + 3 = 12
        // and a gets 15. Padding to two digits turns the first into 09.
        Run r = cli({"number", "--start", "9", "--step", "3", f, m, a});
        QCOMPARE(r.status, 0);
        QCOMPARE(r.lines[0], QString("{\"path\": \"%1\", \"filename\": \"f.flac\", "
                                     "\"current\": \"3/12\", \"new\": \"09\"}")
                                 .arg(f));
        QCOMPARE(json(r.lines[1])["new"].toString(), QString("12"));
        QCOMPARE(json(r.lines[2])["new"].toString(), QString("15"));
        // The old value was "3/12"; the new number replaces all of it, total included.
        QCOMPARE(tag(f, "tracknumber"), QString("09"));
        QCOMPARE(tag(m, "tracknumber"), QString("12"));
        QCOMPARE(tag(a, "tracknumber"), QString("15"));
        r = cli({"number", "--dry-run", "--no-zero-pad", a});
        // Without --start the count begins at 1. The tag checked next is still 15, as this was a
        // dry run.
        QCOMPARE(json(r.lines[0])["new"].toString(), QString("1"));
        QCOMPARE(tag(a, "tracknumber"), QString("15"));
    }

    void bad_arguments_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("message");
        // These rows name x.mp3 without creating it, so getting the message about the argument
        // shows that arguments are checked before files are opened.
        QTest::newRow("rename without pattern")
            << QStringList{"rename", "x.mp3"} << "--pattern is required";
        // A pattern of blanks counts as empty, in line with the trimming of spaces around a
        // pattern.
        QTest::newRow("empty pattern")
            << QStringList{"rename", "--pattern", "  ", "x.mp3"} << "the pattern is empty";
        QTest::newRow("no files") << QStringList{"number"} << "no files given";
        QTest::newRow("start out of range") << QStringList{"number", "--start", "0", "x.mp3"}
                                            << "--start takes a number from 1 to 9999";
        QTest::newRow("step not a number") << QStringList{"number", "--step", "x", "x.mp3"}
                                           << "--step takes a number from 1 to 100";
        QTest::newRow("bad version")
            << QStringList{"fromname", "--pattern", "{title}", "--id3v2", "2", "x.mp3"}
            << "--id3v2 takes 3 or 4";
        // {string} stands for text that is passed over and stored in no tag, so a pattern with
        // nothing else would have nothing to write.
        QTest::newRow("wildcard only") << QStringList{"fromname", "--pattern", "{string}", "x"}
                                       << "the pattern has no placeholder";
        QTest::newRow("unknown option")
            << QStringList{"rename", "--pattern", "a", "--x", "y"} << "unknown option: --x";
        // The expected text ends after the colon, which leaves the wording of the reason open.
        QTest::newRow("missing file")
            << QStringList{"number", "/nonexistent/x.mp3"} << "/nonexistent/x.mp3: ";
    }
    void bad_arguments() {
        QFETCH(QStringList, args);
        QFETCH(QString, message);
        const Run r = cli(args);
        QCOMPARE(r.status, 1);
        QVERIFY(r.lines.isEmpty());
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
    }

    // Where a file's place gives it nothing, a file that cannot be opened is named and the
    // others are still treated; the exit status says one was left out.
    void bad_file_is_named_and_the_others_go_on_data() {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("fromname") << QStringList{"fromname", "--pattern", "{title}"};
        QTest::newRow("rename") << QStringList{"rename", "--pattern", "{title}"};
    }
    void bad_file_is_named_and_the_others_go_on() {
        QFETCH(QStringList, args);
        fixtures::Workspace ws;
        const QString bad = ws.copy("not_audio.mp3", "bad.mp3");
        const QString a = ws.copy("tagged.flac", "Named.flac");
        // The two bad files come first, so a verb that stopped at the first failure would never
        // reach Named.flac.
        const Run r = cli(args + QStringList{bad, ws.file("missing.mp3"), a});
        QCOMPARE(r.status, 1);
        // Files that could not be opened appear on the error stream only; a script must not expect
        // one JSON line per argument here.
        QCOMPARE(r.lines.size(), 1);
        QCOMPARE(json(r.lines[0])["path"].toString(), a);
        QVERIFY2(r.err.contains("bad.mp3: ") && r.err.contains("missing.mp3: "), qPrintable(r.err));
        // The two verbs work in opposite directions: fromname puts "Named" into the title, rename
        // puts the title into the file name.
        if (args.first() == "fromname")
            QCOMPARE(tag(a, "title"), QString("Named"));
        else
            QVERIFY(QFile::exists(ws.file("Fixture Title.flac")));
    }

    // One unreadable file stops the verb before anything is written.
    void one_bad_file_writes_nothing() {
        fixtures::Workspace ws;
        const QString a = ws.copy("tagged.mp3", "a.mp3");
        const QString bad = ws.copy("not_audio.mp3", "bad.mp3");
        // A number depends on a file's place in the list, so going on without one file would leave
        // a gap or shift the rest. The good file comes first and must still not be written.
        const Run r = cli({"number", a, bad});
        QCOMPARE(r.status, 1);
        // The old value with its total shows that a.mp3 was not touched, although it could have
        // been numbered.
        QCOMPARE(tag(a, "tracknumber"), QString("3/12"));
    }
};

QTEST_GUILESS_MAIN(TestCliNames)
#include "test_cli_names.moc"
