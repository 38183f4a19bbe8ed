// What the window is given on the command line: the files it opens, the arguments it names in
// the status bar as not found or skipped, and the display it needs.

#include "display_check.h"
#include "start_files.h"

#include "fixtures.h"
#include "ui/corvanel.h"
#include "ui/prompts.h"

#include <QDir>
#include <QStatusBar>
#include <QtTest>

namespace {

// The environment of one row: NAME=value pairs, the rest unset.
QStringList environment;

// Stands in for getenv through the same signature. The static buffer keeps the returned pointer
// valid after the return, but the next call that finds its name overwrites it, so a caller has to
// finish with one value before asking for another.
const char* fake_getenv(const char* name) {
    static QByteArray value;
    for (const QString& pair : environment)
        if (pair.section('=', 0, 0) == QLatin1String(name)) {
            // Everything after the first equals sign is the value, so "DISPLAY=" yields an empty
            // string and not the null pointer that stands for an unset name.
            value = pair.section('=', 1).toLocal8Bit();
            return value.constData();
        }
    return nullptr;
}

// Builds the argument array a program's main would get, with the program name at index 0 and the
// row's arguments from index 1.
QString missing_for(const QStringList& args) {
    QList<QByteArray> bytes{"corvanel"};
    for (const QString& a : args)
        bytes << a.toLocal8Bit();
    std::vector<char*> argv;
    // The loop goes by reference because the pointers must lead into the buffers that bytes owns;
    // a copy would be gone after its turn.
    for (QByteArray& b : bytes)
        argv.push_back(b.data());
    // argv has no closing null pointer as main's has, so the function under test must stop at the
    // count.
    return missing_display_text(int(argv.size()), argv.data(), fake_getenv);
}

const QString NO_DISPLAY =
    "corvanel: no display: set DISPLAY or WAYLAND_DISPLAY; corvanel-cli works without one";

} // namespace

class TestStartFiles : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void names_what_it_leaves_out() {
        fixtures::Workspace ws;
        const QString song = ws.copy("tagged.mp3", "song.mp3");
        const QString notes = ws.file("notes.txt");
        // The temporary creates an empty file and closes it at once. The file has to exist, or it
        // would be listed as not found instead of skipped.
        QFile(notes).open(QIODevice::WriteOnly);
        QDir(ws.root()).mkdir("album");
        const QString inner = ws.copy("tagged.flac", "album/inner.flac");
        const QString missing = ws.file("gone.mp3");

        // The folder is replaced by the audio file inside it, and the results keep argument order,
        // so song comes before inner.
        const StartFiles start = start_files({missing, song, notes, ws.file("album")});
        QCOMPARE(start.files, QStringList({song, inner}));
        QCOMPARE(start.not_found, QStringList{missing});
        QCOMPARE(start.skipped, QStringList{notes});
        QCOMPARE(start_files_note(start),
                 QString("Not found: %1; Skipped: %2").arg(missing, notes));

        // In the window, after what the load says.
        Corvanel window(nullptr, ws.file("settings.json"));
        open_start_files(window, {missing, song, notes});
        QCOMPARE(
            window.statusBar()->currentMessage(),
            QString("Loaded 1 files (Total: 1) | Not found: %1; Skipped: %2").arg(missing, notes));
        QCOMPARE(int(window.audio_files.size()), 1);

        // With nothing to load, the start message stays in front.
        Corvanel empty(nullptr, ws.file("settings.json"));
        open_start_files(empty, {missing});
        QCOMPARE(empty.statusBar()->currentMessage(),
                 QString("Ready. Drag and drop files or click \"Add Files\" | Not found: %1")
                     .arg(missing));
        // And nothing is said when every argument was taken.
        Corvanel clean(nullptr, ws.file("settings.json"));
        open_start_files(clean, {song});
        QCOMPARE(clean.statusBar()->currentMessage(), QString("Loaded 1 files (Total: 1)"));
    }

    void long_lists_are_cut() {
        StartFiles start;
        for (int i = 1; i <= 7; ++i)
            start.not_found << QString("%1.mp3").arg(i);
        // Seven names are given and five are shown, which leaves 7 - 5 = 2 for the tail. The
        // skipped list is empty, so its heading is left out as well.
        QCOMPARE(start_files_note(start),
                 QString("Not found: 1.mp3, 2.mp3, 3.mp3, 4.mp3, 5.mp3 and 2 more"));
    }

    void knows_when_there_is_no_display_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QStringList>("env");
        QTest::addColumn<bool>("missing");
        QTest::newRow("nothing set") << QStringList() << QStringList() << true;
        // A variable that is set but empty counts as no display.
        QTest::newRow("empty DISPLAY") << QStringList() << QStringList{"DISPLAY="} << true;
        QTest::newRow("DISPLAY") << QStringList() << QStringList{"DISPLAY=:0"} << false;
        QTest::newRow("WAYLAND_DISPLAY")
            << QStringList() << QStringList{"WAYLAND_DISPLAY=wayland-0"} << false;
        QTest::newRow("xcb asked") << QStringList() << QStringList{"QT_QPA_PLATFORM=xcb"} << true;
        // Every platform in this list needs a display and none is set. In the "wayland or
        // offscreen" row one entry can do without, which is enough.
        QTest::newRow("wayland then xcb")
            << QStringList() << QStringList{"QT_QPA_PLATFORM=wayland;xcb"} << true;
        QTest::newRow("offscreen")
            << QStringList() << QStringList{"QT_QPA_PLATFORM=offscreen"} << false;
        QTest::newRow("wayland or offscreen")
            << QStringList() << QStringList{"QT_QPA_PLATFORM=wayland;offscreen"} << false;
        QTest::newRow("-platform offscreen")
            << QStringList{"-platform", "offscreen"} << QStringList() << false;
        // The command line wins over the environment: xcb replaces offscreen, and the display is
        // missing again.
        QTest::newRow("-platform xcb over offscreen")
            << QStringList{"-platform", "xcb"} << QStringList{"QT_QPA_PLATFORM=offscreen"} << true;
        QTest::newRow("--platform=vnc") << QStringList{"--platform=vnc"} << QStringList() << false;
        QTest::newRow("-display") << QStringList{"-display", ":1"} << QStringList() << false;
        // After "--" the arguments are file names, so offscreen is not taken as the platform.
        QTest::newRow("a file named -platform")
            << QStringList{"--", "-platform", "offscreen"} << QStringList() << true;
    }
    void knows_when_there_is_no_display() {
        QFETCH(QStringList, args);
        QFETCH(QStringList, env);
        QFETCH(bool, missing);
        // The whole list is replaced before each check, so nothing set by an earlier row carries
        // over.
        environment = env;
        QCOMPARE(missing_for(args), missing ? NO_DISPLAY : QString());
    }
};

// QTEST_MAIN creates the application object that the windows in the first test need.
QTEST_MAIN(TestStartFiles)
#include "test_start_files.moc"
