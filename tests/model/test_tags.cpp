// The ten tag keys: reading, writing, removing, per-format rules, and that a save leaves
// everything the model does not manage as it was.

#include "file_probe.h"
#include "fixtures.h"
#include "model/audio_file.h"

#include <QtTest>

#include <taglib/commentsframe.h>
#include <taglib/flacfile.h>
#include <taglib/id3v2tag.h>
#include <taglib/mp4file.h>
#include <taglib/mpegfile.h>
#include <taglib/textidentificationframe.h>
#include <taglib/wavfile.h>
#include <taglib/xiphcomment.h>

namespace {

// The keys that the tests walk through to show that nothing is set, or that everything was
// cleared.
const QStringList TEN_KEYS = {"albumartist", "artist", "album", "discnumber", "tracknumber",
                              "title",       "date",   "genre", "composer",   "comment"};

// One value for each of the ten keys, with characters of two, three and four UTF-8 bytes. Disc and
// track are plain whole numbers because M4A stores them as integers and would ignore other text.
QMap<QString, QString> non_ascii_values() {
    return {{"albumartist", "Sigur Rós"},
            {"artist", "Björk & 坂本龍一"},
            {"album", "Ágætis byrjun"},
            {"discnumber", "2"},
            {"tracknumber", "7"},
            {"title", "Ñandú — «titre» 🎵"},
            {"date", "1999-06-12"},
            {"genre", "Post-rock"},
            {"composer", "Jón Þór Birgisson"},
            {"comment", "Ein Kommentar: äöü ß"}};
}

// On Unix a TagLib FileName is a bare pointer into the given array, so the array must outlive its
// use. Callers therefore keep the encoded name in a local variable instead of passing a temporary.
TagLib::FileName tl_name(const QByteArray& encoded) {
    return encoded.constData();
}

} // namespace

// Tests that only read open the fixtures themselves; those that change anything work on a
// workspace copy. Saved results are looked at through a freshly loaded AudioFile, through TagLib
// directly or as raw bytes, so a mistake shared by AudioFile's reading and writing can still show.
class TestTags : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Rows shared by several tests, whose own _data slots just call this one. QtTest does not run
    // a slot ending in _data as a test, and each test fetches only the columns it needs.
    void formats_data() {
        QTest::addColumn<QString>("untagged");
        QTest::addColumn<QString>("tagged");
        QTest::addColumn<QString>("track"); // tracknumber of the tagged fixture
        QTest::addColumn<QString>("comment");
        // ffmpeg stored the fixture comment as a TXXX frame / DESCRIPTION field, which are
        // not the comment the model reads; only the M4A comment is a real one.
        QTest::newRow("mp3") << "untagged.mp3"
                             << "tagged.mp3"
                             << "3/12"
                             << "";
        QTest::newRow("wav") << "untagged.wav"
                             << "tagged.wav"
                             << "3/12"
                             << "";
        QTest::newRow("flac") << "untagged.flac"
                              << "tagged.flac"
                              << "3/12"
                              << "";
        // M4A holds the track as a pair of integers, of which only the number is read, so "3"
        // stands here where the other formats give "3/12".
        QTest::newRow("m4a") << "untagged.m4a"
                             << "aac.m4a"
                             << "3"
                             << "Fixture comment";
    }

    void reads_tags_written_by_another_tool_data() { formats_data(); }
    void reads_tags_written_by_another_tool() {
        QFETCH(QString, tagged);
        QFETCH(QString, track);
        QFETCH(QString, comment);
        AudioFile f(fixtures::path(tagged));
        QCOMPARE(f.get_tag("title"), QString("Fixture Title"));
        QCOMPARE(f.get_tag("artist"), QString("Fixture Artist"));
        QCOMPARE(f.get_tag("albumartist"), QString("Fixture Band"));
        QCOMPARE(f.get_tag("album"), QString("Fixture Album"));
        QCOMPARE(f.get_tag("composer"), QString("Fixture Composer"));
        QCOMPARE(f.get_tag("genre"), QString("Rock"));
        QCOMPARE(f.get_tag("date"), QString("2021"));
        QCOMPARE(f.get_tag("tracknumber"), track);
        QCOMPARE(f.get_tag("comment"), comment);
        // Keys are compared without regard to case.
        QCOMPARE(f.get_tag("Title"), QString("Fixture Title"));
        QCOMPARE(f.get_tag("TRACKNUMBER"), track);
    }

    void untagged_files_read_empty_data() { formats_data(); }
    void untagged_files_read_empty() {
        QFETCH(QString, untagged);
        AudioFile f(fixtures::path(untagged));
        // A null and an empty QString compare equal, so this settles only that there is no text,
        // not which of the two is returned.
        for (const QString& key : TEN_KEYS)
            QCOMPARE(f.get_tag(key), QString());
    }

    void ten_keys_round_trip_data() { formats_data(); }
    // Goes through three objects on one file: the first sets and saves, the second reads from
    // disk, clears and saves, the third confirms that the cleared state was stored. Each block
    // ends the object before the next opens the file.
    void ten_keys_round_trip() {
        QFETCH(QString, untagged);
        fixtures::Workspace ws;
        const QString path = ws.copy(untagged);
        const auto values = non_ascii_values();
        {
            AudioFile f(path);
            for (auto it = values.begin(); it != values.end(); ++it)
                f.set_tag(it.key().toUpper(), it.value()); // any letter case is the same key
            // Pending values must already read back before the save, under the lower-case keys
            // although they were set in upper case.
            for (auto it = values.begin(); it != values.end(); ++it)
                QCOMPARE(f.get_tag(it.key()), it.value());
            f.save(4);
        }
        {
            AudioFile f(path);
            for (auto it = values.begin(); it != values.end(); ++it)
                QCOMPARE(f.get_tag(it.key()), it.value());
            for (const QString& key : TEN_KEYS)
                f.set_tag(key, "");
            // A cleared key reads as empty at once, not only after the save.
            for (const QString& key : TEN_KEYS)
                QCOMPARE(f.get_tag(key), QString());
            f.save(3);
        }
        AudioFile f(path);
        for (const QString& key : TEN_KEYS)
            QVERIFY2(f.get_tag(key).isEmpty(), qPrintable(key));
    }

    // What lands on disk, seen by TagLib: the native keys of the table, UTF-8 in ID3v2.4.
    void native_keys_on_disk() {
        fixtures::Workspace ws;
        const QString mp3 = ws.copy("untagged.mp3");
        const QString flac = ws.copy("untagged.flac");
        const QString m4a = ws.copy("untagged.m4a");
        const auto values = non_ascii_values();
        for (const QString& p : {mp3, flac, m4a}) {
            AudioFile f(p);
            for (auto it = values.begin(); it != values.end(); ++it)
                f.set_tag(it.key(), it.value());
            f.save(4);
        }
        const QByteArray mp3_name = QFile::encodeName(mp3);
        // The second argument turns off reading the audio properties, which these checks don't
        // need.
        TagLib::MPEG::File m(tl_name(mp3_name), false);
        const auto& frames = m.ID3v2Tag()->frameListMap();
        // The comment is not in this table: COMM is another frame class with a language and a
        // description, and is checked on its own below.
        const QMap<QString, const char*> id3 = {
            {"title", "TIT2"},       {"artist", "TPE1"},     {"albumartist", "TPE2"},
            {"album", "TALB"},       {"composer", "TCOM"},   {"date", "TDRC"},
            {"tracknumber", "TRCK"}, {"discnumber", "TPOS"}, {"genre", "TCON"}};
        for (auto it = id3.begin(); it != id3.end(); ++it) {
            QVERIFY2(frames.contains(it.value()), it.value());
            // A failed check returns from the test, so front() below is reached only when the list
            // holds exactly one frame.
            QCOMPARE(frames[it.value()].size(), 1u);
            auto* text =
                dynamic_cast<TagLib::ID3v2::TextIdentificationFrame*>(frames[it.value()].front());
            QVERIFY(text);
            QCOMPARE(text->textEncoding(), TagLib::String::UTF8);
            QCOMPARE(QString::fromStdWString(text->toString().toWString()), values[it.key()]);
        }
        QCOMPARE(frames["COMM"].size(), 1u);
        auto* comm = dynamic_cast<TagLib::ID3v2::CommentsFrame*>(frames["COMM"].front());
        // Language "eng" with an empty description marks the one comment frame that the model
        // writes and removes.
        QCOMPARE(comm->language(), TagLib::ByteVector("eng"));
        QVERIFY(comm->description().isEmpty());
        QCOMPARE(comm->textEncoding(), TagLib::String::UTF8);
        QCOMPARE(QString::fromStdWString(comm->text().toWString()), values["comment"]);

        const QByteArray flac_name = QFile::encodeName(flac);
        TagLib::FLAC::File fl(tl_name(flac_name), false);
        const auto fields = fl.xiphComment()->fieldListMap();
        // Vorbis names need no table: each key in upper case is the field name itself.
        for (const QString& key : TEN_KEYS) {
            const TagLib::String name(key.toUpper().toStdString());
            QVERIFY2(fields.contains(name), qPrintable(key));
            QCOMPARE(fields[name].size(), 1u);
            QCOMPARE(QString::fromStdWString(fields[name].front().toWString()), values[key]);
        }

        const QByteArray m4a_name = QFile::encodeName(m4a);
        TagLib::MP4::File mp4(tl_name(m4a_name), false);
        const auto& items = mp4.tag()->itemMap();
        // The octal escape \251 is the byte 0xA9 that starts these atom names. An octal escape
        // ends after three digits, whereas a hex one would also swallow the "a" of "alb". Track
        // and disc are missing here because they are not text.
        const QMap<QString, const char*> atoms = {{"title", "\251nam"},    {"artist", "\251ART"},
                                                  {"albumartist", "aART"}, {"album", "\251alb"},
                                                  {"composer", "\251wrt"}, {"date", "\251day"},
                                                  {"genre", "\251gen"},    {"comment", "\251cmt"}};
        for (auto it = atoms.begin(); it != atoms.end(); ++it) {
            // Latin-1 maps the byte 0xA9 to one character; on its own it would not be valid UTF-8.
            const TagLib::String atom(it.value(), TagLib::String::Latin1);
            QVERIFY2(items.contains(atom), qPrintable(it.key()));
            QCOMPARE(QString::fromStdWString(items[atom].toStringList().front().toWString()),
                     values[it.key()]);
        }
        // The texts "7" and "2" were stored as the first integer of each pair.
        QCOMPARE(items["trkn"].toIntPair().first, 7);
        QCOMPARE(items["disk"].toIntPair().first, 2);
    }

    void set_tag_changes_memory_only_and_load_drops_it_data() { formats_data(); }
    void set_tag_changes_memory_only_and_load_drops_it() {
        QFETCH(QString, tagged);
        fixtures::Workspace ws;
        const QString path = ws.copy(tagged);
        // These bytes are compared again after the edits, to show that set_tag leaves the file
        // alone until a save.
        const QByteArray before = fixtures::read(path);
        AudioFile f(path);
        f.set_tag("title", "Changed");
        f.set_tag("artist", "");
        QCOMPARE(f.get_tag("title"), QString("Changed"));
        QCOMPARE(f.get_tag("artist"), QString());
        QCOMPARE(fixtures::read(path), before);
        // Reading the file again drops both pending edits, the changed title and the removed
        // artist.
        f.load();
        QCOMPARE(f.get_tag("title"), QString("Fixture Title"));
        QCOMPARE(f.get_tag("artist"), QString("Fixture Artist"));
        f.save(3); // nothing pending after load: the tags on disk stay
        QCOMPARE(AudioFile(path).get_tag("title"), QString("Fixture Title"));
    }

    void values_are_stored_untrimmed() {
        fixtures::Workspace ws;
        const QString path = ws.copy("untagged.flac");
        {
            AudioFile f(path);
            // Three blanks are a value of their own; only the empty text removes a tag.
            f.set_tag("title", "   ");
            f.set_tag("artist", " padded ");
            f.save();
        }
        AudioFile f(path);
        QCOMPARE(f.get_tag("title"), QString("   "));
        QCOMPARE(f.get_tag("artist"), QString(" padded "));
    }

    void mp3_without_tag_gets_one_with_one_frame() {
        fixtures::Workspace ws;
        const QString path = ws.copy("untagged.mp3");
        {
            AudioFile f(path);
            f.set_tag("title", "Only");
            f.save(3);
        }
        // Parsed from the raw bytes rather than through AudioFile, so an extra or empty frame
        // written along with the title would be counted.
        const auto frames = probe::raw_frames(probe::id3_tag(path));
        QCOMPARE(int(frames.size()), 1);
        QCOMPARE(frames[0].id, QByteArray("TIT2"));
        // No other kind of tag was added.
        const QByteArray bytes = fixtures::read(path);
        // An ID3v1 tag is the last 128 bytes of a file and starts with "TAG"; an APE tag carries
        // the marker searched for below.
        QVERIFY(bytes.right(128).left(3) != "TAG");
        QVERIFY(!bytes.contains("APETAGEX"));
    }

    void track_and_disc_with_total_are_kept_whole_in_id3_data() {
        QTest::addColumn<QString>("fixture");
        QTest::newRow("mp3") << "tagged.mp3";
        QTest::newRow("wav") << "tagged.wav";
    }
    void track_and_disc_with_total_are_kept_whole_in_id3() {
        QFETCH(QString, fixture);
        fixtures::Workspace ws;
        const QString path = ws.copy(fixture);
        {
            AudioFile f(path);
            QCOMPARE(f.get_tag("tracknumber"), QString("3/12"));
            QCOMPARE(f.get_tag("discnumber"), QString("1/2"));
            // ID3 keeps both fields as text, so the total survives, and even "disc two", which is
            // no number, is stored as given. M4A treats the same input differently.
            f.set_tag("tracknumber", "4/12");
            f.set_tag("discnumber", "disc two");
            f.save(4);
        }
        AudioFile f(path);
        QCOMPARE(f.get_tag("tracknumber"), QString("4/12"));
        QCOMPARE(f.get_tag("discnumber"), QString("disc two"));
    }

    void m4a_track_and_disc_pairs() {
        fixtures::Workspace ws;
        const QString path = ws.copy("aac.m4a");
        const QByteArray name = QFile::encodeName(path);
        // Opens the file anew on each call, so it reports what is on disk and not what the
        // AudioFile holds. (-1, -1) means that the item is absent, which keeps it apart from a
        // stored (0, 0).
        auto pair = [&](const char* item) {
            TagLib::MP4::File f(tl_name(name), false);
            const auto& items = f.tag()->itemMap();
            if (!items.contains(item))
                return qMakePair(-1, -1);
            const auto p = items[item].toIntPair();
            return qMakePair(p.first, p.second);
        };
        QCOMPARE(pair("trkn"), qMakePair(3, 12));
        QCOMPARE(pair("disk"), qMakePair(1, 2));

        AudioFile f(path);
        // Only the number is shown; the total of 12 stays in the file unseen.
        QCOMPARE(f.get_tag("tracknumber"), QString("3"));
        QCOMPARE(f.get_tag("discnumber"), QString("1"));

        // Not whole numbers: ignored, the old pair stays.
        for (const char* bad : {"4/12", "x", "2.5", "4 of 12"}) {
            f.set_tag("tracknumber", bad);
            QCOMPARE(f.get_tag("tracknumber"), QString("3"));
        }
        f.save();
        // The rejected values left nothing to store, so even the total that get_tag never showed
        // is still there after the save.
        QCOMPARE(pair("trkn"), qMakePair(3, 12));

        // A whole number replaces the pair and loses the total; blanks and a sign are fine.
        f.set_tag("tracknumber", "4");
        f.set_tag("discnumber", " +2 ");
        QCOMPARE(f.get_tag("tracknumber"), QString("4"));
        QCOMPARE(f.get_tag("discnumber"), QString("2"));
        f.save();
        // 0 as the second integer means that no total is stored: (3, 12) became (4, 0).
        QCOMPARE(pair("trkn"), qMakePair(4, 0));
        QCOMPARE(pair("disk"), qMakePair(2, 0));
        QCOMPARE(AudioFile(path).get_tag("tracknumber"), QString("4"));

        // The empty text removes the item.
        f.set_tag("tracknumber", "");
        f.save();
        QCOMPARE(pair("trkn"), qMakePair(-1, -1));
        // Removing the track leaves the disc as it was.
        QCOMPARE(pair("disk"), qMakePair(2, 0));

        // A stored number 0 reads as no number, whatever the total.
        {
            // The block ends the raw file before the reload. The AudioFile still holds its earlier
            // state, so without load() it would not see this change.
            TagLib::MP4::File raw(tl_name(name), false);
            raw.tag()->setItem("trkn", TagLib::MP4::Item(0, 12));
            QVERIFY(raw.save());
        }
        f.load();
        QCOMPARE(f.get_tag("tracknumber"), QString());
    }

    void flac_multiple_values_and_free_keys() {
        fixtures::Workspace ws;
        const QString path = ws.copy("tagged.flac");
        const QByteArray name = QFile::encodeName(path);
        {
            TagLib::FLAC::File raw(tl_name(name), false);
            // The last argument decides about replacing: true drops the fixture's artist, false
            // then adds a second value, which leaves A and B in that order.
            raw.xiphComment()->addField("ARTIST", "A", true);
            raw.xiphComment()->addField("ARTIST", "B", false);
            QVERIFY(raw.save());
        }
        {
            AudioFile f(path);
            QCOMPARE(f.get_tag("artist"), QString("A"));
            QCOMPARE(f.get_tag("mood"), QString("calm")); // any field name reads on FLAC
            // Setting replaces the whole list, so A and B both give way to the single C checked
            // below.
            f.set_tag("artist", "C");
            // The name is stored in upper case, so "Grouping" lands as GROUPING and reads back as
            // "grouping".
            f.set_tag("Grouping", "Strings");
            f.save();
        }
        TagLib::FLAC::File raw(tl_name(name), false);
        const auto fields = raw.xiphComment()->fieldListMap();
        QCOMPARE(fields["ARTIST"].size(), 1u);
        QCOMPARE(fields["ARTIST"].front(), TagLib::String("C"));
        QCOMPARE(fields["GROUPING"].size(), 1u);
        QCOMPARE(fields["GROUPING"].front(), TagLib::String("Strings"));
        QCOMPARE(AudioFile(path).get_tag("grouping"), QString("Strings"));
    }

    // Tens of thousands of fields are read in one pass, not one scan of the list per field;
    // every one answers, the first value of a repeated field first, and a save keeps them.
    void flac_with_many_fields() {
        constexpr int FIELDS = 50000;
        fixtures::Workspace ws;
        const QString path = ws.copy("tagged.flac");
        const QByteArray name = QFile::encodeName(path);
        {
            TagLib::FLAC::File raw(tl_name(name), false);
            TagLib::Ogg::XiphComment* xiph = raw.xiphComment(true);
            for (int i = 0; i < FIELDS; ++i)
                xiph->addField(TagLib::String("FIELD") + TagLib::String::number(i),
                               TagLib::String("value ") + TagLib::String::number(i), false);
            // Comes after all the others, so FIELD7 has two values far apart in the list; the
            // first, "value 7", must still be the one read.
            xiph->addField("FIELD7", "second value", false);
            QVERIFY(raw.save());
        }
        AudioFile f(path);
        // Samples both ends, the repeated field 7 and one from the middle.
        for (int i : {0, 1, 7, 12345, FIELDS - 1})
            QCOMPARE(f.get_tag(QString("field%1").arg(i)), QString("value %1").arg(i));
        QCOMPARE(f.get_tag("FIELD49999"), QString("value 49999"));
        // Names run from 0 to 49999, so field50000 is the first that does not exist and must read
        // as empty.
        QCOMPARE(f.get_tag(QString("field%1").arg(FIELDS)), QString());
        QCOMPARE(f.get_tag("title"), QString("Fixture Title"));
        // A removal and a change close to the start. The fields after them must still give their
        // own values once the file is saved and loaded.
        f.set_tag("field3", "");
        f.set_tag("field4", "changed");
        QCOMPARE(f.get_tag("field3"), QString());
        f.save();
        f.load();
        QCOMPARE(f.get_tag("field3"), QString());
        QCOMPARE(f.get_tag("field4"), QString("changed"));
        QCOMPARE(f.get_tag("field7"), QString("value 7"));
        QCOMPARE(f.get_tag(QString("field%1").arg(FIELDS - 1)),
                 QString("value %1").arg(FIELDS - 1));
    }

    // A name Vorbis comments cannot carry would vanish on save; it is refused at once instead.
    void flac_refuses_field_names_vorbis_cannot_store() {
        fixtures::Workspace ws;
        AudioFile f(ws.copy("tagged.flac"));
        // Vorbis field names may use ASCII from 0x20 to 0x7D without "="; the tilde is 0x7E, just
        // outside that range. An empty name is refused as well.
        f.set_tag("mo~od", "x");
        f.set_tag("", "y");
        QCOMPARE(f.get_tag("mo~od"), QString());
        // A refused name must not count as a pending edit.
        QVERIFY(!f.has_unsaved_changes());
    }

    void other_keys_are_ignored_outside_flac_data() {
        QTest::addColumn<QString>("fixture");
        QTest::newRow("mp3") << "tagged.mp3";
        QTest::newRow("wav") << "tagged.wav";
        QTest::newRow("m4a") << "aac.m4a";
    }
    void other_keys_are_ignored_outside_flac() {
        QFETCH(QString, fixture);
        fixtures::Workspace ws;
        const QString path = ws.copy(fixture);
        AudioFile f(path);
        f.set_tag("mood", "happy");
        QCOMPARE(f.get_tag("mood"), QString());
        // An ignored key leaves nothing pending, and the save that follows must not bring its
        // value into the file either.
        QVERIFY(!f.has_unsaved_changes());
        f.save(3);
        QVERIFY(!fixtures::read(path).contains("happy"));
        QCOMPARE(AudioFile(path).get_tag("mood"), QString());
    }

    // COMM: the first frame of any kind is read; eng/"" is the one written and removed.
    void id3_comment_frames_data() {
        QTest::addColumn<QString>("fixture");
        QTest::newRow("mp3") << "untagged.mp3";
        QTest::newRow("wav") << "untagged.wav";
    }
    void id3_comment_frames() {
        QFETCH(QString, fixture);
        fixtures::Workspace ws;
        const QString path = ws.copy(fixture);
        {
            // Another tool's comments: a German one with a description first, then eng/"".
            const QByteArray name = QFile::encodeName(path);
            // addFrame hands the frame over to the tag, which deletes it, so neither frame is
            // deleted here.
            auto* other = new TagLib::ID3v2::CommentsFrame(TagLib::String::UTF8);
            other->setLanguage("deu");
            other->setDescription("Notiz");
            other->setText("Andere");
            auto* english = new TagLib::ID3v2::CommentsFrame(TagLib::String::UTF8);
            english->setLanguage("eng");
            english->setText("Main");
            if (fixture.endsWith(".mp3")) {
                TagLib::MPEG::File m(tl_name(name), false);
                // The fixture has no tag, so the first call asks for one to be created; the second
                // then finds it.
                m.ID3v2Tag(true)->addFrame(other);
                m.ID3v2Tag()->addFrame(english);
                QVERIFY(m.save(TagLib::MPEG::File::ID3v2, TagLib::File::StripNone));
            } else {
                TagLib::RIFF::WAV::File w(tl_name(name), false);
                w.ID3v2Tag()->addFrame(other);
                w.ID3v2Tag()->addFrame(english);
                QVERIFY(w.save(TagLib::RIFF::WAV::File::ID3v2, TagLib::File::StripNone));
            }
        }
        // Reads the COMM frames from the raw bytes on disk, each as a pair of language and
        // remaining text.
        auto comms = [&]() {
            QList<QStringList> out;
            for (const auto& data : probe::raw_frame_data(probe::id3_tag(path), "COMM")) {
                // encoding, language, then description NUL text
                const QString rest = probe::raw_text(data.left(1) + data.mid(4));
                out << QStringList{QString::fromLatin1(data.mid(1, 3)), rest};
            }
            return out;
        };
        AudioFile f(path);
        QCOMPARE(f.get_tag("comment"), QString("Andere")); // first COMM of any kind
        f.set_tag("comment", "New");
        QCOMPARE(f.get_tag("comment"), QString("New")); // once stored, the new one is read
        f.save(4);
        auto after = comms();
        // Still two frames: "New" took the place of "Main" and was not added as a third.
        QCOMPARE(after.size(), 2);
        QVERIFY(after.contains(QStringList{"deu", "Notiz\nAndere"}));
        // The leading line break is the separator after an empty description.
        QVERIFY(after.contains(QStringList{"eng", "\nNew"}));

        // Removing the comment removes only eng/"", and the other one shows again.
        f.set_tag("comment", "");
        QCOMPARE(f.get_tag("comment"), QString("Andere"));
        f.save(3);
        after = comms();
        QCOMPARE(after.size(), 1);
        // The extra parentheses are needed because the preprocessor would split the macro's
        // arguments at the comma inside the braces.
        QCOMPARE(after[0], (QStringList{"deu", "Notiz\nAndere"}));
        QCOMPARE(AudioFile(path).get_tag("comment"), QString("Andere"));
    }

    // A save changes only what the model manages: other frames, fields, atoms and tags stay.
    void unmanaged_data_survives_a_save() {
        fixtures::Workspace ws;
        const QString mp3 = ws.copy("tagged.mp3");
        const QString v1 = ws.copy("id3v1.mp3");
        const QString flac = ws.copy("tagged.flac");
        const QString m4a = ws.copy("aac.m4a");
        // The last 128 bytes are the whole ID3v1 tag. They must be identical after the save, so
        // its title stays the old one although a new title was set.
        const QByteArray v1_tag = fixtures::read(v1).right(128);
        QVERIFY(v1_tag.startsWith("TAG"));
        for (const QString& p : {mp3, v1, flac, m4a}) {
            AudioFile f(p);
            f.set_tag("title", "Saved");
            f.save(4);
        }
        QCOMPARE(fixtures::read(v1).right(128), v1_tag);

        bool txxx = false;
        // A file may hold several TXXX frames, so one match among them is enough. raw_text puts a
        // line break between the description and the value.
        for (const auto& data : probe::raw_frame_data(probe::id3_tag(mp3), "TXXX"))
            txxx = txxx || probe::raw_text(data) == "TXXX_KEEP\nkeep me";
        QVERIFY(txxx);

        const QByteArray flac_name = QFile::encodeName(flac);
        TagLib::FLAC::File fl(tl_name(flac_name), false);
        QCOMPARE(fl.xiphComment()->fieldListMap()["MOOD"].front(), TagLib::String("calm"));
        // The FLAC fixture's comment lies in DESCRIPTION, a field the model does not read as the
        // comment, so setting the title must not touch it.
        QCOMPARE(fl.xiphComment()->fieldListMap()["DESCRIPTION"].front(),
                 TagLib::String("Fixture comment"));
        QCOMPARE(fl.pictureList().size(), 1u);

        const QByteArray m4a_name = QFile::encodeName(m4a);
        TagLib::MP4::File mp4(tl_name(m4a_name), false);
        QVERIFY(mp4.tag()->itemMap().contains("\251too"));
        QVERIFY(mp4.tag()->itemMap().contains("covr"));
        // The total stays 12 because only the title was set; setting the track itself would have
        // dropped it.
        QCOMPARE(mp4.tag()->itemMap()["trkn"].toIntPair().second, 12);
    }
};

QTEST_MAIN(TestTags)
#include "test_tags.moc"
