// Text values keep every character: a NUL inside a value and a leading U+FEFF survive a load,
// and a save that changes another tag leaves them as they were. Files are tagged and read
// back by mutagen, which shares no code with the model.

#include "external_readers.h"
#include "fixtures.h"
#include "model/audio_file.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QtTest>

namespace {

const QString NUL(QChar(0));
const QString BOM(QChar(0xFEFF));

// Runs `body` with `p` set to the file's path and the tag classes of every format imported.
void tag_with_mutagen(const QString& path, const QString& body) {
    const QString script = "import sys\n"
                           "from mutagen.flac import FLAC\n"
                           "from mutagen.mp4 import MP4\n"
                           "from mutagen.wave import WAVE\n"
                           "from mutagen.id3 import ID3, TPE1, TALB, COMM\n"
                           "p = sys.argv[1]\n" +
                           body;
    QProcess python;
    python.setProcessChannelMode(QProcess::MergedChannels);
    python.start("/usr/bin/python3", {"-c", script, path});
    QVERIFY2(python.waitForFinished(60000), "mutagen did not finish");
    QVERIFY2(python.exitCode() == 0, python.readAll().constData());
}

// The Vorbis fields of a FLAC file in file order, names as stored, as mutagen lists them.
QJsonArray vorbis_fields_in_order(const QString& path) {
    QProcess python;
    python.start("/usr/bin/python3",
                 {"-c",
                  "import sys, json\nfrom mutagen.flac import FLAC\n"
                  "print(json.dumps([[k, v] for k, v in FLAC(sys.argv[1]).tags]))",
                  path});
    python.waitForFinished(60000);
    return QJsonDocument::fromJson(python.readAllStandardOutput()).array();
}

// mutagen's tags without `except`.
QJsonObject tags_without(const QString& path, const QString& except) {
    const QJsonObject read = external::mutagen_read(path);
    if (read.contains("error"))
        qWarning() << read["error"].toString();
    QJsonObject tags = read["tags"].toObject();
    tags.remove(except);
    return tags;
}

const char* const ID3_FRAMES =
    "t.add(TPE1(encoding=3, text=['AC\\x00DC']))\n"
    "t.add(COMM(encoding=3, lang='eng', desc='', text=['\\ufeffline']))\n"
    "t.add(TALB(encoding=1, text=['\\ufeffalbum']))\n";

} // namespace

class TestExactText : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void survive_load_and_another_save_data() {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QString>("script");
        QTest::addColumn<int>("version");       // ID3v2 version of the save
        QTest::addColumn<QString>("title_key"); // mutagen's name for the tag the save changes
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QStringList>("values"); // what get_tag answers before and after
        QTest::newRow("flac") << "tagged.flac"
                              << "f = FLAC(p)\n"
                                 "f['artist'] = ['AC\\x00DC']\n"
                                 "f['comment'] = ['\\ufeffline\\x00rest']\n"
                                 "f['album'] = ['\\ufeff']\n"
                                 "f.save()\n"
                              << 3 << "title" << QStringList{"artist", "comment", "album"}
                              << QStringList{"AC" + NUL + "DC", BOM + "line" + NUL + "rest", BOM};
        // In ID3v2.4 a NUL separates the strings of a text frame; the first is the value.
        const QStringList id3_keys{"artist", "comment", "album"};
        const QStringList id3_values{"AC", BOM + "line", BOM + "album"};
        QTest::newRow("mp3, ID3v2.4")
            << "tagged.mp3" << QString("t = ID3(p)\n%1t.save(p)\n").arg(ID3_FRAMES) << 4 << "TIT2"
            << id3_keys << id3_values;
        QTest::newRow("wav, ID3v2.4")
            << "untagged.wav"
            << QString("w = WAVE(p)\nw.add_tags()\nt = w.tags\n%1w.save()\n").arg(ID3_FRAMES) << 4
            << "TIT2" << id3_keys << id3_values;
        // ID3v2.3 has one string a frame, so the NUL row is left to v2.4.
        QTest::newRow("mp3, ID3v2.3")
            << "untagged.mp3"
            << "t = ID3()\n"
               "t.add(TALB(encoding=1, text=['\\ufeffalbum']))\n"
               "t.add(COMM(encoding=1, lang='eng', desc='', text=['\\ufeffline']))\n"
               "t.save(p, v2_version=3)\n"
            << 3 << "TIT2" << QStringList{"album", "comment"}
            << QStringList{BOM + "album", BOM + "line"};
        QTest::newRow("m4a") << "aac.m4a"
                             << "m = MP4(p)\n"
                                "m['\\xa9ART'] = ['AC\\x00DC']\n"
                                "m['\\xa9cmt'] = ['\\ufeffline\\x00rest']\n"
                                "m.save()\n"
                             << 3 << QString::fromUtf8("\u00a9nam")
                             << QStringList{"artist", "comment"}
                             << QStringList{"AC" + NUL + "DC", BOM + "line" + NUL + "rest"};
    }
    void survive_load_and_another_save() {
        QFETCH(QString, fixture);
        QFETCH(QString, script);
        QFETCH(int, version);
        QFETCH(QString, title_key);
        QFETCH(QStringList, keys);
        QFETCH(QStringList, values);
        fixtures::Workspace ws;
        const QString path = ws.copy(fixture);
        tag_with_mutagen(path, script);
        const QJsonObject before = tags_without(path, title_key);
        QVERIFY(!before.isEmpty());
        {
            AudioFile f(path);
            for (int i = 0; i < keys.size(); ++i)
                QCOMPARE(f.get_tag(keys[i]), values[i]);
            f.set_tag("title", "x");
            f.save(version);
        }
        QCOMPARE(tags_without(path, title_key), before);
        QCOMPARE(external::mutagen_read(path)["tags"].toObject()[title_key].toArray(),
                 QJsonArray{"x"});
        AudioFile f(path);
        for (int i = 0; i < keys.size(); ++i)
            QCOMPARE(f.get_tag(keys[i]), values[i]);
    }

    // Fields a save does not change stay as they were: name spelling, order and value.
    void untouched_flac_fields_keep_their_bytes() {
        fixtures::Workspace ws;
        const QString path = ws.copy("untagged.flac");
        tag_with_mutagen(path, "f = FLAC(p)\n"
                               "f.tags.append(('Mood', 'calm'))\n"
                               "f.tags.append(('title', 'old'))\n"
                               "f.tags.append(('artist', 'AC\\x00DC'))\n"
                               "f.tags.append(('Artist', '\\ufeffsecond'))\n"
                               "f.tags.append(('album', 'A'))\n"
                               "f.save()\n");
        const QJsonArray before = vorbis_fields_in_order(path);
        const int title = before.toVariantList().indexOf(QVariantList{"title", "old"});
        QVERIFY(title >= 0 && before.size() >= 5);
        {
            AudioFile f(path);
            f.set_tag("title", "new");
            f.save();
        }
        QJsonArray expected = before;
        expected[title] = QJsonArray{"TITLE", "new"};
        QCOMPARE(vorbis_fields_in_order(path), expected);
    }

    // Values the program writes keep their NUL and U+FEFF as well.
    void written_values_keep_every_character_data() {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("mutagen_key");
        QTest::addColumn<QString>("value");
        const QString both = BOM + "AC" + NUL + "DC";
        QTest::newRow("flac") << "untagged.flac"
                              << "artist"
                              << "artist" << both;
        QTest::newRow("m4a") << "untagged.m4a"
                             << "artist" << QString::fromUtf8("\u00a9ART") << both;
        // A NUL would split an ID3 frame into two strings: there the value keeps its BOM.
        QTest::newRow("mp3") << "untagged.mp3"
                             << "comment"
                             << "COMM::eng" << BOM + "first line";
    }
    void written_values_keep_every_character() {
        QFETCH(QString, fixture);
        QFETCH(QString, key);
        QFETCH(QString, mutagen_key);
        QFETCH(QString, value);
        fixtures::Workspace ws;
        const QString path = ws.copy(fixture);
        {
            AudioFile f(path);
            f.set_tag(key, value);
            f.save(4);
        }
        QCOMPARE(AudioFile(path).get_tag(key), value);
        QCOMPARE(external::mutagen_read(path)["tags"].toObject()[mutagen_key].toArray(),
                 QJsonArray{value});
    }
};

QTEST_GUILESS_MAIN(TestExactText)
#include "test_exact_text.moc"
