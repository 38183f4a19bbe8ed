// Files that cannot be opened or written: a clear error, no crash, the file as it was.

#include "fixtures.h"
#include "model/audio_file.h"

#include <QtTest>

#include <sys/stat.h>

namespace {

// The error text of constructing an AudioFile on path, or "" when it loads.
QString load_error(const QString& path) {
    try {
        // The constructor reads the file itself, so a bad file shows up here without a separate
        // load() call. Only AudioFileError is turned into text; an exception of another type
        // leaves the helper and fails the test.
        AudioFile f(path);
        return QString();
    } catch (const AudioFileError& e) {
        return e.text;
    }
}

// Returns "" when the save goes through, so callers test for emptiness. `version` is handed
// straight to save(): the vanished-file test runs with 3, the read-only test passes 4.
QString save_error(AudioFile& f, int version = 3) {
    try {
        f.save(version);
        return QString();
    } catch (const AudioFileError& e) {
        return e.text;
    }
}

} // namespace

// Each slot builds its own Workspace, so no file carries over from one test or data row to the
// next. A slot with a matching _data slot runs once per row.
class TestLoadErrors : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void unsupported_extension() {
        fixtures::Workspace ws;
        // The content is a FLAC fixture, so the refusal can only come from the name.
        const QString ogg = ws.copy("untagged.flac", "song.ogg");
        QCOMPARE(load_error(ogg), QString("Failed to load song.ogg: Unsupported format: .ogg"));
        const QString none = ws.copy("untagged.flac", "noext");
        QVERIFY(load_error(none).startsWith("Failed to load noext: Unsupported format"));
    }

    void extension_in_capitals_is_the_same_format() {
        fixtures::Workspace ws;
        AudioFile f(ws.copy("tagged.flac", "LOUD.FLAC"));
        // The extension is kept in lower case while the file name keeps its capitals.
        QCOMPARE(f.extension, QString(".flac"));
        QCOMPARE(f.filename, QString("LOUD.FLAC"));
        QCOMPARE(f.get_tag("title"), QString("Fixture Title"));
    }

    // `source` is a small recipe that unreadable_files() decodes: "empty", "rifx", "dir" and
    // "fifo" are built on the spot, "cut:fixture:bytes" keeps the start of a fixture, "" creates
    // nothing, and anything else is a fixture copied under `name`. A new keyword needs its own
    // branch there, or it is taken for a fixture name.
    void unreadable_files_data() {
        QTest::addColumn<QString>("source"); // fixture, or "" for no file at all
        QTest::addColumn<QString>("name");
        for (const char* ext : {"mp3", "wav", "flac", "m4a"}) {
            QTest::newRow(qPrintable(QString("missing %1").arg(ext)))
                << "" << QString("missing.%1").arg(ext);
            QTest::newRow(qPrintable(QString("text as %1").arg(ext)))
                << QString("not_audio.%1").arg(ext) << QString("not_audio.%1").arg(ext);
            QTest::newRow(qPrintable(QString("empty %1").arg(ext)))
                << "empty" << QString("empty.%1").arg(ext);
        }
        QTest::newRow("RF64 named .wav") << "rf64.wav"
                                         << "rf64.wav";
        QTest::newRow("RIFX named .wav") << "rifx"
                                         << "rifx.wav";
        QTest::newRow("FLAC named .mp3") << "tagged.flac"
                                         << "flac.mp3";
        QTest::newRow("MP3 named .m4a") << "tagged.mp3"
                                        << "mp3.m4a";
        QTest::newRow("WAV named .flac") << "tagged.wav"
                                         << "wav.flac";
        QTest::newRow("M4A cut short") << "cut:aac.m4a:600"
                                       << "cut.m4a";
        QTest::newRow("FLAC cut short") << "cut:tagged.flac:30"
                                        << "cut.flac";
        QTest::newRow("MP3 tag only") << "cut:tagged.mp3:9000"
                                      << "cut.mp3";
        QTest::newRow("folder named .mp3") << "dir"
                                           << "folder.mp3";
        // Opening a pipe for reading waits for a writer that never comes.
        QTest::newRow("pipe named .flac") << "fifo"
                                          << "pipe.flac";
    }
    void unreadable_files() {
        QFETCH(QString, source);
        QFETCH(QString, name);
        fixtures::Workspace ws;
        const QString path = ws.file(name);
        if (source == "empty") {
            fixtures::write(path, QByteArray());
        } else if (source == "rifx") {
            QByteArray bytes = fixtures::read(fixtures::path("untagged.wav"));
            // Only the four-byte container id changes; the rest stays as in the WAV fixture.
            bytes.replace(0, 4, "RIFX");
            fixtures::write(path, bytes);
        } else if (source.startsWith("cut:")) {
            const QStringList parts = source.split(':');
            // "cut:tagged.flac:30" splits into "cut", "tagged.flac" and "30", so the first 30
            // bytes of the fixture are written.
            fixtures::write(path, fixtures::read(fixtures::path(parts[1])).left(parts[2].toInt()));
        } else if (source == "dir") {
            QVERIFY(QDir(ws.root()).mkdir(name));
        } else if (source == "fifo") {
            // Mode 0600 lets the owner open the pipe, so permissions are not what makes the load
            // fail.
            QVERIFY(::mkfifo(QFile::encodeName(path).constData(), 0600) == 0);
        } else if (!source.isEmpty()) {
            ws.copy(source, name);
        }
        // isFile() is false for a missing path, a folder and a pipe. Without this check, reading
        // the pipe here would hang the test itself.
        const QByteArray before = QFileInfo(path).isFile() ? fixtures::read(path) : QByteArray();
        const QString error = load_error(path);
        QVERIFY2(error.startsWith(QString("Failed to load %1: ").arg(name)), qPrintable(error));
        // The prefix alone would pass the check above, so the text must go on after the colon.
        QVERIFY2(error.size() > QString("Failed to load %1: ").arg(name).size(), "no reason");
        if (QFileInfo(path).isFile())
            QCOMPARE(fixtures::read(path), before);
    }

    // load() on an existing object fails the same way once the file is gone, and the
    // object stays usable for the caller to report and forget.
    void load_after_the_file_vanished() {
        fixtures::Workspace ws;
        const QString path = ws.copy("tagged.mp3");
        AudioFile f(path);
        QVERIFY(QFile::remove(path));
        try {
            f.load();
            QFAIL("load of a vanished file succeeded");
        } catch (const AudioFileError& e) {
            QVERIFY2(e.text.startsWith("Failed to load tagged.mp3: "), qPrintable(e.text));
        }
    }

    // These rows also feed the read-only test, so a format added here runs in both.
    void save_to_a_vanished_file_data() {
        QTest::addColumn<QString>("fixture");
        QTest::newRow("mp3") << "tagged.mp3";
        QTest::newRow("wav") << "tagged.wav";
        QTest::newRow("flac") << "tagged.flac";
        QTest::newRow("m4a") << "aac.m4a";
    }
    void save_to_a_vanished_file() {
        QFETCH(QString, fixture);
        fixtures::Workspace ws;
        const QString path = ws.copy(fixture);
        AudioFile f(path);
        f.set_tag("title", "Lost");
        QVERIFY(QFile::remove(path));
        QVERIFY(!save_error(f).isEmpty());
        QVERIFY(!QFile::exists(path));                 // not created again
        QCOMPARE(f.get_tag("title"), QString("Lost")); // memory as it was
        // The cover is copied under its own name, so it does not bring `path` back. Cover changes
        // report failure by returning false, where save() throws.
        QVERIFY(!f.add_cover_art(ws.copy("cover.jpg")));
        QVERIFY(!f.remove_cover_art());
        QVERIFY(!QFile::exists(path));
        // File information falls back to N/A.
        const auto info = f.get_file_info();
        QCOMPARE(info.value("modified_date"), QString("N/A"));
        QCOMPARE(info.value("sample_rate"), QString("N/A"));
        // Taken from the name, so it survives the loss of the file: "aac.m4a" gives "m4a", then
        // "M4A".
        QCOMPARE(info.value("file_type"), fixture.section('.', 1).toUpper());
    }

    void save_to_a_read_only_file_data() { save_to_a_vanished_file_data(); }
    void save_to_a_read_only_file() {
        QFETCH(QString, fixture);
        fixtures::Workspace ws;
        const QString path = ws.copy(fixture);
        // The folder stays writable, so a new file could still be renamed over this one; the save
        // has to be refused all the same.
        QVERIFY(
            QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        const QByteArray before = fixtures::read(path);
        AudioFile f(path);
        f.set_tag("title", "Refused");
        const QString error = save_error(f, 4);
        QVERIFY2(!error.isEmpty(), "a read-only file was written");
        QCOMPARE(fixtures::read(path), before);
        // A refused save keeps the edit in memory, while the bytes on disk stay unchanged.
        QCOMPARE(f.get_tag("title"), QString("Refused"));
        QVERIFY(!f.add_cover_art(ws.copy("cover.png")));
        QCOMPARE(fixtures::read(path), before);
    }
};

QTEST_MAIN(TestLoadErrors)
#include "test_load_errors.moc"
