/*
 * Tests how audio files are picked out by extension, by walking a folder and from a list of
 * arguments. The folder tests build small trees in a temporary workspace and compare the returned
 * paths, including their order. The files hold a single byte, "x", so selection has to work from
 * names and not from content.
 */
#include "model/audio_paths.h"

#include "fixtures.h"

#include <QDir>
#include <QFile>
#include <QtTest>

class TestAudioPaths : public QObject {
    Q_OBJECT

    static void touch(const QString& path) { fixtures::write(path, "x"); }

private Q_SLOTS:
    void extensions_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("audio");
        // None of these paths is created on disk, so the answer has to come from the text of the
        // path.
        QTest::newRow("mp3") << "a.mp3" << true;
        QTest::newRow("upper case") << "A.MP3" << true;
        QTest::newRow("flac") << "x/y.flac" << true;
        QTest::newRow("m4a") << "y.m4a" << true;
        QTest::newRow("wav") << "y.Wav" << true;
        QTest::newRow("jpeg") << "cover.jpg" << false;
        QTest::newRow("ogg") << "y.ogg" << false;
        // Only the last suffix counts, so an earlier ".mp3" does not make this audio.
        QTest::newRow("mp3 inside the name") << "y.mp3.txt" << false;
    }
    void extensions() {
        QFETCH(QString, path);
        QFETCH(bool, audio);
        QCOMPARE(has_audio_extension(path), audio);
    }

    void folder_walk_order_and_filtering() {
        fixtures::Workspace ws;
        const QDir root(ws.root());
        root.mkpath("A/deep");
        root.mkpath("B");
        touch(ws.file("b.mp3"));
        touch(ws.file("B2.flac"));
        touch(ws.file("a.WAV"));
        touch(ws.file("cover.jpg"));
        touch(ws.file("notes.txt"));
        touch(ws.file("A/same.mp3"));
        touch(ws.file("A/deep/d.m4a"));
        touch(ws.file("B/same.mp3"));
        // Of the eight files, the .jpg and the .txt must drop out, leaving three in the root and
        // three below it.
        const QStringList found = audio_files_in_folder(ws.root());
        // Each folder's own names first, in code-point order (upper case before lower).
        QCOMPARE(found.mid(0, 3),
                 QStringList({ws.file("B2.flac"), ws.file("a.WAV"), ws.file("b.mp3")}));
        QCOMPARE(found.size(), 6);
        // Every folder before its subfolders.
        QVERIFY(found.indexOf(ws.file("A/same.mp3")) < found.indexOf(ws.file("A/deep/d.m4a")));
        // It shares its file name with A/same.mp3; both must be listed, since the folder tells
        // them apart.
        QVERIFY(found.contains(ws.file("B/same.mp3")));
    }

    void folder_links_are_not_followed() {
        fixtures::Workspace ws;
        QDir(ws.root()).mkpath("sub");
        touch(ws.file("sub/x.mp3"));
        // The link points back at the root, so a walk that followed it would meet sub/x.mp3 again
        // through sub/loop and could go round without end.
        QVERIFY(QFile::link(ws.root(), ws.file("sub/loop")));
        QCOMPARE(audio_files_in_folder(ws.root()), QStringList{ws.file("sub/x.mp3")});
    }

    void arguments() {
        fixtures::Workspace ws;
        QDir(ws.root()).mkpath("dir");
        touch(ws.file("one.mp3"));
        touch(ws.file("dir/two.flac"));
        touch(ws.file("cover.jpg"));
        // A file is taken as given and a folder is replaced by the audio files in it, in argument
        // order. The missing path and the image are dropped without stopping the rest.
        const QStringList got = audio_files_from_arguments(
            {ws.file("one.mp3"), ws.file("missing.mp3"), ws.file("cover.jpg"), ws.file("dir")});
        QCOMPARE(got, QStringList({ws.file("one.mp3"), ws.file("dir/two.flac")}));
    }
};

QTEST_GUILESS_MAIN(TestAudioPaths)
#include "test_audio_paths.moc"
