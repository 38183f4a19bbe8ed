// A value set to what the file already holds leaves its frame as it stands. A restore of a
// backup sets every value it has, most of them unchanged: re-encoding those frames made
// tags of ISO-8859-1 text grow (UTF-16 in ID3v2.3) past their room, and every such file was
// written anew, cover and audio included, for nothing. A value that does change, or a frame
// that holds more than the value, is still written as set_tag describes. Files are tagged
// and read back by mutagen, which shares no code with the model.

#include "external_readers.h"
#include "file_probe.h"
#include "fixtures.h"
#include "model/audio_file.h"

#include <QJsonArray>
#include <QProcess>
#include <QtTest>

#include <sys/stat.h>

namespace {

// Tags the file with mutagen: `frames` are ID3 frame constructors, written as an ID3v2.`version`
// tag without padding, so a tag that grows moves the audio.
void tag_with_mutagen(const QString& path, const QString& frames, int version) {
    const QString script = QString("import sys\n"
                                   "from mutagen.id3 import ID3, TIT2, TPE1, TALB, COMM\n"
                                   "from mutagen.wave import WAVE\n"
                                   "p = sys.argv[1]\n"
                                   "if p.endswith('.wav'):\n"
                                   "    f = WAVE(p)\n"
                                   "    f.add_tags()\n"
                                   "    t = f.tags\n"
                                   "else:\n"
                                   "    t = ID3()\n"
                                   "%1"
                                   "if p.endswith('.wav'):\n"
                                   "    f.save(v2_version=%2, padding=lambda info: 0)\n"
                                   "else:\n"
                                   "    t.save(p, v2_version=%2, padding=lambda info: 0)\n")
                               .arg(frames)
                               .arg(version);
    QProcess python;
    python.setProcessChannelMode(QProcess::MergedChannels);
    python.start("/usr/bin/python3", {"-c", script, path});
    QVERIFY2(python.waitForFinished(60000), "mutagen did not finish");
    QVERIFY2(python.exitCode() == 0, python.readAll().constData());
}

ino_t inode_of(const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

const char* const LATIN1_FRAMES = "t.add(TIT2(encoding=0, text=['Title']))\n"
                                  "t.add(TPE1(encoding=0, text=['Artist']))\n"
                                  "t.add(TALB(encoding=0, text=['Album']))\n"
                                  "t.add(COMM(encoding=0, lang='eng', desc='', text=['Note']))\n";

} // namespace

class TestUnchangedValues : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Every value set again as it reads: the file is written in place (TagLib renders the
    // same frames a little shorter than mutagen) and each frame keeps its encoding.
    void same_values_stay_as_they_are_data() {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<int>("version");
        QTest::newRow("mp3, ID3v2.3") << "untagged.mp3" << 3;
        QTest::newRow("mp3, ID3v2.4") << "untagged.mp3" << 4;
        QTest::newRow("wav, ID3v2.3") << "untagged.wav" << 3;
    }
    void same_values_stay_as_they_are() {
        QFETCH(QString, fixture);
        QFETCH(int, version);
        fixtures::Workspace ws;
        const QString path = ws.copy(fixture);
        tag_with_mutagen(path, LATIN1_FRAMES, version);
        const ino_t inode = inode_of(path);
        {
            AudioFile f(path);
            QCOMPARE(f.get_tag("comment"), QString("Note"));
            for (const char* key : {"title", "artist", "album", "comment"})
                f.set_tag(key, f.get_tag(key));
            f.save(version);
        }
        QCOMPARE(inode_of(path), inode);
        const QByteArray tag = probe::id3_tag(path);
        for (const char* id : {"TIT2", "TPE1", "TALB", "COMM"}) {
            const QList<QByteArray> frames = probe::raw_frame_data(tag, id);
            QVERIFY2(frames.size() == 1, id);
            QVERIFY2(frames.front().at(0) == 0, id); // ISO-8859-1 still
        }
        const QJsonObject tags = external::mutagen_read(path)["tags"].toObject();
        QCOMPARE(tags["TIT2"].toArray(), QJsonArray{"Title"});
        QCOMPARE(tags["TPE1"].toArray(), QJsonArray{"Artist"});
        QCOMPARE(tags["TALB"].toArray(), QJsonArray{"Album"});
        QCOMPARE(tags["COMM::eng"].toArray(), QJsonArray{"Note"});
    }

    // Beside a value that changes, the unchanged frames keep their bytes, encoding included;
    // a frame holding more than the value set (a second string) is still replaced by it.
    void only_what_changes_is_written_data() {
        QTest::addColumn<QString>("fixture");
        QTest::newRow("mp3") << "untagged.mp3";
        QTest::newRow("wav") << "untagged.wav";
    }
    void only_what_changes_is_written() {
        QFETCH(QString, fixture);
        fixtures::Workspace ws;
        const QString path = ws.copy(fixture);
        tag_with_mutagen(path,
                         QString(LATIN1_FRAMES) + "t.delall('TPE1')\n"
                                                  "t.add(TPE1(encoding=3, text=['AC', 'DC']))\n",
                         4);
        QCOMPARE(probe::raw_frame_data(probe::id3_tag(path), "TALB").value(0).at(0), '\0');
        {
            AudioFile f(path);
            QCOMPARE(f.get_tag("artist"), QString("AC"));
            f.set_tag("title", "New title");
            f.set_tag("album", "Album");
            f.set_tag("artist", "AC");
            f.save(4);
        }
        const QByteArray tag = probe::id3_tag(path);
        QCOMPARE(probe::raw_frame_data(tag, "TALB").value(0).at(0), '\0');
        QCOMPARE(probe::raw_frame_data(tag, "TIT2").value(0).at(0), '\3'); // UTF-8, as set
        const QJsonObject tags = external::mutagen_read(path)["tags"].toObject();
        QCOMPARE(tags["TIT2"].toArray(), QJsonArray{"New title"});
        QCOMPARE(tags["TALB"].toArray(), QJsonArray{"Album"});
        QCOMPARE(tags["TPE1"].toArray(), QJsonArray{"AC"});
        QCOMPARE(tags["COMM::eng"].toArray(), QJsonArray{"Note"});
    }
};

QTEST_GUILESS_MAIN(TestUnchangedValues)
#include "test_unchanged_values.moc"
