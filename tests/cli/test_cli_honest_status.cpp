// corvanel-cli never reports a failure as success: a misspelt tag key is refused before
// anything is written, a dry run ends with the status of the real run, and every verb
// answers --help with its own usage.

#include "cli_run.h"
#include "fixtures.h"
#include "model/audio_file.h"

#include <QFile>
#include <QJsonObject>
#include <QTextCodec>
#include <QtTest>

namespace {

// Compares what a run claims with what it leaves behind: status, output lines and error text on
// one side, file bytes or tags read through AudioFile on the other. Where nothing may be written,
// the whole file is compared as bytes, so even a save with the same tags would show. Dry and real
// runs share one loop with the dry run first, because the real one changes the files. The status
// test makes new copies for each pass, while the mis-decoded text test keeps one file, whose title
// must survive both passes and then still be repairable.
QString tag(const QString& path, const QString& key) {
    return AudioFile(path).get_tag(key);
}

// Plants a value through the model, so a test can store odd text without depending on the set
// verb. The file changes at save(), not at set_tag().
void set_tag(const QString& path, const QString& key, const QString& value) {
    AudioFile file(path);
    file.set_tag(key, value);
    file.save(3);
}

} // namespace

class TestCliHonestStatus : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void unknown_tag_key_writes_nothing_data() {
        QTest::addColumn<QStringList>("pairs");
        QTest::addColumn<QString>("key");
        QTest::newRow("alone") << QStringList{"titel=x"} << "titel";
        // The good pair stands first: a verb that wrote while it read its arguments would have
        // changed the title before it met "titel".
        QTest::newRow("after a good pair") << QStringList{"title=New", "titel=x"} << "titel";
        // Case is ignored in keys but a space is not: the key is albumartist, and the label shown
        // to users is refused.
        QTest::newRow("a UI label") << QStringList{"Album Artist=x"} << "Album Artist";
        QTest::newRow("a native frame") << QStringList{"TIT2=x"} << "TIT2";
    }
    void unknown_tag_key_writes_nothing() {
        QFETCH(QStringList, pairs);
        QFETCH(QString, key);
        fixtures::Workspace ws;
        const QString path = ws.copy("tagged.mp3");
        const QByteArray before = fixtures::read(path);
        const Run r = cli(QStringList{"set", path} + pairs);
        // An unknown key gives 2, while the problems in the dry run table below give 1.
        QCOMPARE(r.status, 2);
        QVERIFY(r.lines.isEmpty());
        // The whole message is compared, so a key added to the tool, or a change in their order,
        // has to be made here too. trimmed() drops the final newline.
        QCOMPARE(r.err.trimmed(),
                 QString("unknown tag key '%1'; known keys: albumartist, artist, album, "
                         "discnumber, tracknumber, title, date, genre, composer, comment")
                     .arg(key));
        QCOMPARE(fixtures::read(path), before);
        // Keys are still taken in any case.
        QCOMPARE(cli({"set", path, "TITLE=Upper"}).status, 0);
        QCOMPARE(tag(path, "title"), QString("Upper"));
    }

    // The real run meets a problem; its dry run ends the same way and writes nothing.
    void dry_run_has_the_real_status_data() {
        QTest::addColumn<QStringList>("args"); // A, B: two copies of tagged.mp3
        QTest::addColumn<QString>("problem");  // "read-only B", "missing", "none"
        QTest::addColumn<int>("status");
        // Both copies have the title "Fixture Title", so both would become "Fixture Title.mp3".
        // The conflict comes from the pattern itself, hence the problem is "none" although the
        // status is 1.
        QTest::newRow("rename into one name")
            << QStringList{"rename", "--pattern", "{title}", "A", "B"} << "none" << 1;
        QTest::newRow("rename, clean")
            << QStringList{"rename", "--pattern", "{title}", "A"} << "none" << 0;
        QTest::newRow("rename, missing file")
            << QStringList{"rename", "--pattern", "{title}", "A", "MISSING"} << "missing" << 1;
        // "Fixture" occurs in the title of both copies, so B has a change waiting that its mode
        // forbids.
        QTest::newRow("replace, read-only file")
            << QStringList{"replace", "--find", "Fixture", "A", "B"} << "read-only B" << 1;
        QTest::newRow("case, read-only file")
            << QStringList{"case", "--mode", "upper", "A", "B"} << "read-only B" << 1;
        QTest::newRow("case, clean")
            << QStringList{"case", "--mode", "upper", "A", "B"} << "none" << 0;
        QTest::newRow("strip, missing file")
            << QStringList{"strip", "A", "MISSING"} << "missing" << 1;
        QTest::newRow("strip, read-only file")
            << QStringList{"strip", "A", "B"} << "read-only B" << 1;
        QTest::newRow("number, read-only file")
            << QStringList{"number", "A", "B"} << "read-only B" << 1;
        QTest::newRow("fromname, read-only file")
            << QStringList{"fromname", "--pattern", "{title}", "A", "B"} << "read-only B" << 1;
    }
    void dry_run_has_the_real_status() {
        QFETCH(QStringList, args);
        QFETCH(QString, problem);
        QFETCH(int, status);
        // Each pass gets its own workspace, as a real rename or edit would otherwise leave the
        // next pass with other files.
        for (const bool dry : {true, false}) {
            fixtures::Workspace ws;
            const QString a = ws.copy("tagged.mp3", "a.mp3");
            const QString b = ws.copy("tagged.mp3", "b.mp3");
            if (problem == "read-only B")
                QVERIFY(QFile::setPermissions(b, QFile::ReadOwner | QFile::ReadGroup));
            const QByteArray a_before = fixtures::read(a);
            QStringList given = args;
            // The patterns are anchored so that only a whole argument is replaced. The path put in
            // for A may itself contain a B, which a loose second pattern would then replace as
            // well.
            given.replaceInStrings(QRegularExpression("^A$"), a);
            given.replaceInStrings(QRegularExpression("^B$"), b);
            given.replaceInStrings(QRegularExpression("^MISSING$"), ws.file("missing.mp3"));
            // Position 1 is just behind the verb, ahead of the verb's other options and the files.
            if (dry)
                given.insert(1, "--dry-run");
            const Run r = cli(given);
            // The message names the pass, since a plain comparison would not tell whether the dry
            // or the real run ended with the wrong status.
            QVERIFY2(r.status == status, qPrintable(QString("%1 run: status %2, %3")
                                                        .arg(dry ? "dry" : "real")
                                                        .arg(r.status)
                                                        .arg(r.err)));
            // The problem column picks the expected text. With "none" a failing status can only be
            // the rename conflict, and for a missing file the reason after the colon is left open.
            if (status != 0)
                QVERIFY2(r.err.contains(problem == "read-only B" ? "b.mp3: Permission denied"
                                        : problem == "missing"   ? "missing.mp3: "
                                                                 : "conflicting"),
                         qPrintable(r.err));
            if (dry) {
                QCOMPARE(fixtures::read(a), a_before);
                QVERIFY(QFile::exists(a) && QFile::exists(b));
            }
            // Tests run as root here too: the mode bits, not access(), make a file read-only.
            QFile::setPermissions(b, QFile::ReadOwner | QFile::WriteOwner);
        }
    }

    void every_verb_answers_help_data() {
        QTest::addColumn<QString>("verb");
        // The table is written by hand, so a new verb is tested only once it is added here.
        for (const char* verb :
             {"show", "set", "cover", "strip-riff", "web-parse", "csv-export", "csv-import",
              "replace", "case", "fix-encoding", "strip", "rename", "fromname", "number"})
            QTest::newRow(verb) << QString(verb);
    }
    void every_verb_answers_help() {
        QFETCH(QString, verb);
        fixtures::Workspace ws;
        const QString path = ws.copy("tagged.mp3");
        const QByteArray before = fixtures::read(path);
        // Alone, and among options and files that would otherwise do something.
        for (const QStringList& args :
             {QStringList{verb, "--help"}, QStringList{"--jobs", "2", verb, "--help", path},
              QStringList{verb, "--help", "--dry-run", path, "title=x"}}) {
            // The forms put --help alone, behind a global option and its value, and ahead of a dry
            // run with a file and a pair. It must win in each of them.
            const Run r = cli(args);
            QCOMPARE(r.status, 0);
            QCOMPARE(r.lines.size(), 1);
            QVERIFY2(r.lines[0].startsWith("usage: corvanel-cli " + verb + " "),
                     qPrintable(r.lines[0]));
            // Help that was asked for goes to standard output and leaves the error stream empty,
            // unlike a usage error.
            QCOMPARE(r.err, QString());
        }
        QCOMPARE(fixtures::read(path), before);
    }

    // Text still in the wrong encoding keeps its case, so fix-encoding can still repair it.
    void case_leaves_mis_decoded_text_alone() {
        fixtures::Workspace ws;
        const QString path = ws.copy("tagged.mp3");
        // In Shift_JIS ウ is the bytes 83 45, and 45 is also the letter E. Lower-casing it to 65
        // would give 83 65, which is テ, and the original word would be lost.
        const QString misread = QString::fromLatin1(
            QTextCodec::codecForName("Shift_JIS")->fromUnicode(QString::fromUtf16(u"ハロウィン")));
        set_tag(path, "title", misread);
        set_tag(path, "album", "quiet album");
        for (const bool dry : {true, false}) {
            QStringList args{"case", "--mode", "title", "--tags", "title,album", path};
            if (dry)
                args.insert(1, "--dry-run");
            const Run r = cli(args);
            // Leaving a tag alone is no failure, so the status stays 0 and the reason appears in
            // the tag's own line.
            QCOMPARE(r.status, 0);
            QCOMPARE(r.lines.size(), 2);
            // Album comes first although --tags names title first, so the order of the lines does
            // not follow the option.
            const QJsonObject album = json(r.lines[0]), title = json(r.lines[1]);
            QCOMPARE(album["after"].toString(), QString("Quiet Album"));
            QCOMPARE(title["tag"].toString(), QString("title"));
            QCOMPARE(title["before"].toString(), misread);
            // A skipped tag has a "skipped" key in place of "after", and a reader has to check
            // which of the two is there.
            QVERIFY(!title.contains("after"));
            QCOMPARE(title["skipped"].toString(),
                     QString("looks mis-decoded: fix its encoding first"));
            QCOMPARE(tag(path, "title"), misread);
        }
        QCOMPARE(tag(path, "album"), QString("Quiet Album"));
        // The repair works only if both case runs left the title's bytes alone, so this is the
        // proof that matters to the user.
        const Run fixed = cli({"fix-encoding", "--tags", "title", path});
        QCOMPARE(fixed.status, 0);
        QCOMPARE(tag(path, "title"), QString::fromUtf16(u"ハロウィン"));
    }
};

QTEST_GUILESS_MAIN(TestCliHonestStatus)
#include "test_cli_honest_status.moc"
