// The window program's command line: options answered without a window, everything else a
// file or folder to open.

#include "command_line.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QtTest>

namespace {

struct Run {
    bool finished = false;
    int status = -1;
    QString out;
    QString err;
};

// A window would keep the process running; the guard only stops a hung test from blocking.
Run run_program(const QStringList& args, const QProcessEnvironment& env) {
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(CORVANEL_APP_PATH), args);
    Run r;
    r.finished = p.waitForFinished(60000);
    if (!r.finished) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromLocal8Bit(p.readAllStandardOutput());
    r.err = QString::fromLocal8Bit(p.readAllStandardError());
    return r;
}

// The program's name and version, then the libraries it runs on: Qt as loaded now, and TagLib
// as pkg-config names the release it was built against ("1.13" is release 1.13.0).
QString version_text() {
    QString taglib = QStringLiteral(CORVANEL_TAGLIB_VERSION);
    if (taglib.count('.') == 1)
        taglib += QStringLiteral(".0");
    return QStringLiteral("corvanel " CORVANEL_VERSION "\nQt %1, TagLib %2\n")
        .arg(QString::fromLatin1(qVersion()), taglib);
}

// As in a desktop session, which has a runtime folder; without one Qt itself warns on
// standard error, and only the program's own words are checked there.
QProcessEnvironment offscreen(const QTemporaryDir& runtime) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("XDG_RUNTIME_DIR", runtime.path());
    return env;
}

// As in a terminal without a desktop session, where Qt picks its default platform: a window
// program that tried to reach a display here would abort.
QProcessEnvironment no_display() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    env.remove("QT_QPA_PLATFORM");
    return env;
}

} // namespace

class TestCommandLine : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void parses_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("action");
        QTest::addColumn<QStringList>("paths");
        using A = CommandLine::Action;
        QTest::newRow("nothing") << QStringList{} << int(A::Open) << QStringList{};
        QTest::newRow("files and folders in order")
            << QStringList{"b.mp3", "music", "a.flac"} << int(A::Open)
            << QStringList{"b.mp3", "music", "a.flac"};
        QTest::newRow("--help") << QStringList{"--help"} << int(A::Help) << QStringList{};
        QTest::newRow("-h among files")
            << QStringList{"a.mp3", "-h"} << int(A::Help) << QStringList{"a.mp3"};
        QTest::newRow("--version") << QStringList{"--version"} << int(A::Version) << QStringList{};
        QTest::newRow("-v") << QStringList{"-v"} << int(A::Version) << QStringList{};
        QTest::newRow("help wins over version")
            << QStringList{"--version", "--help"} << int(A::Help) << QStringList{};
        QTest::newRow("names after -- are files")
            << QStringList{"--", "--help", "-x.mp3"} << int(A::Open)
            << QStringList{"--help", "-x.mp3"};
        QTest::newRow("a lone dash is a name")
            << QStringList{"-"} << int(A::Open) << QStringList{"-"};
        QTest::newRow("unknown long option")
            << QStringList{"--bogus"} << int(A::Error) << QStringList{};
        QTest::newRow("unknown short option")
            << QStringList{"a.mp3", "-x"} << int(A::Error) << QStringList{};
        QTest::newRow("value given to a flag")
            << QStringList{"--help=yes"} << int(A::Error) << QStringList{};
    }
    void parses() {
        QFETCH(QStringList, args);
        QFETCH(int, action);
        QFETCH(QStringList, paths);
        const CommandLine command = parse_command_line(QStringList{"corvanel"} + args);
        QCOMPARE(int(command.action), action);
        if (command.action == CommandLine::Action::Error) {
            QVERIFY(command.error.startsWith("corvanel: "));
            QVERIFY2(!command.error.contains('\n'), qPrintable(command.error));
        } else {
            QCOMPARE(command.paths, paths);
        }
    }

    void several_unknown_options_make_one_line() {
        const CommandLine command = parse_command_line({"corvanel", "--bogus", "--worse", "-q"});
        QCOMPARE(int(command.action), int(CommandLine::Action::Error));
        QVERIFY2(!command.error.contains('\n'), qPrintable(command.error));
        QVERIFY2(command.error.contains("bogus") && command.error.contains("worse"),
                 qPrintable(command.error));
    }

    // The built program, as a shell runs it.
    void answers_without_a_window_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<bool>("display");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("out");
        QTest::newRow("--help") << QStringList{"--help"} << true << 0 << command_line_help();
        QTest::newRow("--version") << QStringList{"--version"} << true << 0 << version_text();
        QTest::newRow("--help without a display")
            << QStringList{"--help"} << false << 0 << command_line_help();
        QTest::newRow("-v without a display") << QStringList{"-v"} << false << 0 << version_text();
        // Qt takes its own options out before the program reads the rest.
        QTest::newRow("after Qt's own option")
            << QStringList{"-platform", "offscreen", "--version"} << true << 0 << version_text();
        QTest::newRow("unknown option") << QStringList{"--bogus"} << true << 1 << QString();
        QTest::newRow("unknown option among files")
            << QStringList{"a.mp3", "--bogus", "b.flac"} << true << 1 << QString();
        QTest::newRow("unknown option without a display")
            << QStringList{"--bogus"} << false << 1 << QString();
        QTest::newRow("unknown option among files without a display")
            << QStringList{"a.mp3", "--bogus", "b.flac"} << false << 1 << QString();
        // Qt's own options, with or without their values, are not the program's to refuse.
        QTest::newRow("unknown option after Qt's own, without a display")
            << QStringList{"-style", "fusion", "-platform", "xcb", "-reverse", "--bogus"} << false
            << 1 << QString();
        QTest::newRow("help after Qt's own, without a display")
            << QStringList{"--style", "fusion", "-reverse", "--help"} << false << 0
            << command_line_help();
    }
    void answers_without_a_window() {
        QFETCH(QStringList, args);
        QFETCH(bool, display);
        QFETCH(int, status);
        QFETCH(QString, out);
        const QTemporaryDir runtime;
        const Run r = run_program(args, display ? offscreen(runtime) : no_display());
        QVERIFY2(r.finished, "the program kept running, as with a window");
        QCOMPARE(r.status, status);
        QCOMPARE(r.out, out);
        if (status == 0) {
            QCOMPARE(r.err, QString());
        } else {
            const QStringList lines = r.err.split('\n', Qt::SkipEmptyParts);
            QCOMPARE(lines.size(), 1);
            QVERIFY2(lines[0].startsWith("corvanel: ") && lines[0].contains("bogus"),
                     qPrintable(lines[0]));
        }
    }

    // Without a display the window says so in one line and ends with status 1, where Qt
    // alone would abort; with one named that cannot be reached, the same.
    void says_when_there_is_no_display_data() {
        QTest::addColumn<QString>("display");
        QTest::addColumn<QStringList>("args");
        QTest::newRow("none") << QString() << QStringList();
        QTest::newRow("none, with files") << QString() << QStringList{"a.mp3", "folder"};
        QTest::newRow("none, xcb asked") << QString() << QStringList{"-platform", "xcb"};
        QTest::newRow("unreachable") << QString(":97") << QStringList();
    }
    void says_when_there_is_no_display() {
        QFETCH(QString, display);
        QFETCH(QStringList, args);
        QProcessEnvironment env = no_display();
        if (!display.isEmpty())
            env.insert("DISPLAY", display);
        const Run r = run_program(args, env);
        QVERIFY2(r.finished, "the program kept running, as with a window");
        QCOMPARE(r.status, 1);
        QCOMPARE(r.out, QString());
        const QStringList lines = r.err.split('\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines[0].startsWith("corvanel: no display"), qPrintable(lines[0]));
        QVERIFY2(lines[0].endsWith(": set DISPLAY or WAYLAND_DISPLAY; corvanel-cli works "
                                   "without one"),
                 qPrintable(lines[0]));
        if (display.isEmpty())
            QCOMPARE(lines[0], QString("corvanel: no display: set DISPLAY or WAYLAND_DISPLAY; "
                                       "corvanel-cli works without one"));
    }
};

QTEST_GUILESS_MAIN(TestCommandLine)
#include "test_command_line.moc"
