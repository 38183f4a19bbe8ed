// After a save, the model takes what the file now holds from the reading its save check made
// of the new content, instead of reading the file again. That reading must give exactly what
// a load of the written file gives, whichever way the save went (in place, a new file, a
// WAV tag chunk added or its INFO list dropped) and whatever the format makes of a value.

#include "fixtures.h"
#include "model/audio_file.h"
#include "text/tag_vocabulary.h"

#include <QtTest>

class TestSaveAndReload : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void memory_matches_a_new_load_data() {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<int>("version");
        QTest::newRow("mp3") << "tagged.mp3" << 3;
        QTest::newRow("mp3, ID3v2.4") << "tagged_v24.mp3" << 4;
        QTest::newRow("mp3 without a tag") << "untagged.mp3" << 3;
        QTest::newRow("wav") << "tagged.wav" << 3;
        QTest::newRow("wav without a tag chunk") << "untagged.wav" << 3;
        QTest::newRow("wav with an INFO list") << "info.wav" << 3;
        QTest::newRow("flac") << "tagged.flac" << 3;
        QTest::newRow("flac without a comment") << "untagged.flac" << 3;
        QTest::newRow("m4a") << "aac.m4a" << 3;
        QTest::newRow("m4a without items") << "untagged.m4a" << 3;
    }
    void memory_matches_a_new_load() {
        QFETCH(QString, fixture);
        QFETCH(int, version);
        fixtures::Workspace ws;
        const QString path = ws.copy(fixture);
        AudioFile file(path);
        // Values the formats store differently from how they were set: a track number with
        // a leading zero (a plain number in M4A), an emptied comment (other comments show
        // through on ID3), a NUL inside a value (ID3 keeps two strings and shows the first),
        // a date (ID3v2.3 has a year frame), a byte-order mark, text beyond Latin-1, and a
        // field outside the ten on FLAC.
        file.set_tag("title", QString::fromUtf8("Tïtle \xE2\x99\xAA"));
        file.set_tag("tracknumber", "07");
        file.set_tag("comment", "");
        file.set_tag("genre", "Rock");
        file.set_tag("artist", "");
        file.set_tag("mood", "calm");
        file.set_tag("date", "2020-05-06");
        file.set_tag("album", QString("Side A") + QChar(0) + "Side B");
        file.set_tag("albumartist", QString::fromUtf8("\xEF\xBB\xBF"
                                                      "Band"));
        file.set_cover_art_data(fixtures::read(fixtures::path("cover.png")));
        file.save_and_reload(version);
        QVERIFY(!file.has_unsaved_changes());

        const AudioFile fresh(path);
        for (const QString& key : file_tag_keys() + QStringList{"mood"})
            QCOMPARE(file.get_tag(key), fresh.get_tag(key));
        QCOMPARE(file.get_tag("title"), QString::fromUtf8("Tïtle \xE2\x99\xAA"));
        QVERIFY(file.has_cover());
        QCOMPARE(file.cover_fingerprint(), fresh.cover_fingerprint());
        QMap<QString, QString> info = file.get_file_info();
        QMap<QString, QString> fresh_info = fresh.get_file_info();
        info.remove("modified_date");
        fresh_info.remove("modified_date");
        QCOMPARE(info, fresh_info);
    }
};

QTEST_GUILESS_MAIN(TestSaveAndReload)
#include "test_save_and_reload.moc"
