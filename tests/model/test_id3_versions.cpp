// Saving MP3 and WAV tags as ID3v2.3 or ID3v2.4, checked on the raw frames of the file.

#include "file_probe.h"
#include "fixtures.h"
#include "model/audio_file.h"

#include <QtTest>

#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/textidentificationframe.h>

namespace {

// Looks only at the first frame with this id. A missing frame gives a null QString, which compares
// equal to "", so an absent frame and an empty one look the same to callers; where the difference
// matters, has_frame is used.
QString frame_text(const QByteArray& tag, const char* id) {
    const auto frames = probe::raw_frame_data(tag, id);
    return frames.isEmpty() ? QString() : probe::raw_text(frames.first());
}

// The first byte of a text or COMM frame's body is its encoding: 0 Latin-1, 1 UTF-16 with
// byte-order mark, 2 UTF-16BE, 3 UTF-8. A missing frame gives -1, which matches none of them. The
// body must not be empty.
int frame_encoding(const QByteArray& tag, const char* id) {
    const auto frames = probe::raw_frame_data(tag, id);
    return frames.isEmpty() ? -1 : frames.first().at(0);
}

bool has_frame(const QByteArray& tag, const char* id) {
    return !probe::raw_frame_data(tag, id).isEmpty();
}

} // namespace

// The tests save through AudioFile, then check the result twice: on the raw frames, which show
// what is really on disk, and through a newly built AudioFile, which shows that the model can read
// its own output.
class TestId3Versions : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Rows shared by both version tests. Qt Test looks for data under the test's own name plus
    // "_data" and doesn't run slots with that ending as tests, so each test has a small forwarder
    // to this one.
    void formats_data() {
        QTest::addColumn<QString>("fixture");
        QTest::newRow("mp3 v2.3 tag") << "tagged.mp3";
        QTest::newRow("mp3 v2.4 tag") << "tagged_v24.mp3";
        QTest::newRow("mp3 no tag") << "untagged.mp3";
        QTest::newRow("wav id3 chunk") << "tagged.wav";
        QTest::newRow("wav ID3 chunk") << "upper_id3.wav";
        QTest::newRow("wav no tag") << "untagged.wav";
    }

    void version_3_writes_utf16_and_dates_in_v23_frames_data() { formats_data(); }
    void version_3_writes_utf16_and_dates_in_v23_frames() {
        QFETCH(QString, fixture);
        fixtures::Workspace ws;
        const QString path = ws.copy(fixture);
        {
            // The inner scope ends this object before the file is probed.
            AudioFile f(path);
            f.set_tag("title", "Čaj — 茶");
            f.set_tag("comment", "Über");
            f.set_tag("date", "2021-03-04T05:06");
            f.save(3);
        }
        const QByteArray tag = probe::id3_tag(path);
        // Byte 3, right after the letters "ID3", is the tag's major version.
        QCOMPARE(int(tag[3]), 3);
        QCOMPARE(frame_encoding(tag, "TIT2"), 1); // UTF-16 with byte-order mark
        QCOMPARE(frame_text(tag, "TIT2"), QString("Čaj — 茶"));
        QCOMPARE(frame_encoding(tag, "COMM"), 1);
        // The timestamp is split over the three v2.3 date frames; TDRC does not exist there.
        QVERIFY(!has_frame(tag, "TDRC"));
        QCOMPARE(frame_text(tag, "TYER"), QString("2021"));
        // TDAT is day then month, so 2021-03-04 becomes 0403; TIME is hour then minute, so 05:06
        // becomes 0506.
        QCOMPARE(frame_text(tag, "TDAT"), QString("0403"));
        QCOMPARE(frame_text(tag, "TIME"), QString("0506"));
        // No frame of the tag uses an encoding v2.3 does not know.
        for (const auto& f : probe::raw_frames(tag))
            if (f.id.startsWith('T') || f.id == "COMM" || f.id == "APIC")
                QVERIFY2(f.data.at(0) == 0 || f.data.at(0) == 1, f.id.constData());

        // Read back as one timestamp, by the model and by a fresh object.
        AudioFile f(path);
        QCOMPARE(f.get_tag("date"), QString("2021-03-04T05:06"));
        QCOMPARE(f.get_tag("title"), QString("Čaj — 茶"));
        QCOMPARE(f.get_tag("comment"), QString("Über"));
    }

    void version_4_writes_utf8_and_tdrc_data() { formats_data(); }
    void version_4_writes_utf8_and_tdrc() {
        QFETCH(QString, fixture);
        fixtures::Workspace ws;
        const QString path = ws.copy(fixture);
        {
            AudioFile f(path);
            f.set_tag("title", "Čaj — 茶");
            f.set_tag("date", "2021-03-04T05:06");
            f.save(4);
        }
        const QByteArray tag = probe::id3_tag(path);
        QCOMPARE(int(tag[3]), 4);
        // 3 is UTF-8, which exists only from v2.4 on.
        QCOMPARE(frame_encoding(tag, "TIT2"), 3);
        QCOMPARE(frame_text(tag, "TIT2"), QString("Čaj — 茶"));
        QCOMPARE(frame_text(tag, "TDRC"), QString("2021-03-04T05:06"));
        // The v2.3 date frames must go, also where the fixture brought one along; otherwise the
        // tag would hold two dates.
        for (const char* id : {"TYER", "TDAT", "TIME"})
            QVERIFY2(!has_frame(tag, id), id);
        QCOMPARE(AudioFile(path).get_tag("date"), QString("2021-03-04T05:06"));
    }

    // Only the parts of the date that are there are written.
    void partial_dates_in_v23_data() {
        // An empty expected value stands for a frame that isn't written.
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("tyer");
        QTest::addColumn<QString>("tdat");
        QTest::addColumn<QString>("time");
        QTest::newRow("year") << "1999"
                              << "1999"
                              << ""
                              << "";
        // Day first again: 31 December gives 3112, and with no time of day TIME stays out.
        QTest::newRow("year-month-day") << "1999-12-31"
                                        << "1999"
                                        << "3112"
                                        << "";
    }
    void partial_dates_in_v23() {
        QFETCH(QString, date);
        QFETCH(QString, tyer);
        QFETCH(QString, tdat);
        QFETCH(QString, time);
        fixtures::Workspace ws;
        // Starts without a tag, so no date frame from an earlier save can satisfy the checks.
        const QString path = ws.copy("untagged.mp3");
        {
            AudioFile f(path);
            f.set_tag("date", date);
            f.save(3);
        }
        const QByteArray tag = probe::id3_tag(path);
        QCOMPARE(frame_text(tag, "TYER"), tyer);
        QCOMPARE(frame_text(tag, "TDAT"), tdat);
        QCOMPARE(frame_text(tag, "TIME"), time);
        QCOMPARE(AudioFile(path).get_tag("date"), date);
    }

    // Switching versions keeps the date: a v2.3 file saved as v2.4 and back again.
    void date_survives_version_changes() {
        fixtures::Workspace ws;
        const QString path = ws.copy("tagged.mp3"); // TYER 2021
        {
            AudioFile f(path);
            // Only the title is set: the date has to be carried from TYER to TDRC by the save
            // itself, and back again below.
            f.set_tag("title", "v4");
            f.save(4);
        }
        QCOMPARE(frame_text(probe::id3_tag(path), "TDRC"), QString("2021"));
        {
            AudioFile f(path);
            QCOMPARE(f.get_tag("date"), QString("2021"));
            f.set_tag("title", "v3");
            f.save(3);
        }
        QCOMPARE(frame_text(probe::id3_tag(path), "TYER"), QString("2021"));
        QCOMPARE(AudioFile(path).get_tag("date"), QString("2021"));
    }

    // A v2.4 frame with several strings shows its first; written as v2.3 it becomes one
    // string joined with "/", and the model does not need to have touched that frame.
    void multi_string_frame_joined_in_v23() {
        fixtures::Workspace ws;
        const QString path = ws.copy("tagged_v24.mp3");
        const QByteArray name = QFile::encodeName(path);
        {
            // TagLib is used directly to build the frame; false skips reading the audio
            // properties.
            TagLib::MPEG::File raw(name.constData(), false);
            auto* artists =
                new TagLib::ID3v2::TextIdentificationFrame("TPE1", TagLib::String::UTF8);
            TagLib::StringList list;
            list.append("Alpha");
            list.append("Beta");
            artists->setText(list);
            raw.ID3v2Tag()->removeFrames("TPE1");
            // The tag takes ownership of the frame, so it isn't deleted here.
            raw.ID3v2Tag()->addFrame(artists);
            QVERIFY(
                raw.save(TagLib::MPEG::File::ID3v2, TagLib::File::StripNone, TagLib::ID3v2::v4));
        }
        // The raw probe shows the separator between strings as a newline.
        QCOMPARE(frame_text(probe::id3_tag(path), "TPE1"), QString("Alpha\nBeta"));
        AudioFile f(path);
        // The model shows just "Alpha", yet "Beta" must survive the save below: the joined text
        // comes from the whole frame, not from the value shown.
        QCOMPARE(f.get_tag("artist"), QString("Alpha"));
        f.set_tag("title", "Joined");
        f.save(3);
        const QByteArray tag = probe::id3_tag(path);
        QCOMPARE(probe::raw_frame_data(tag, "TPE1").size(), 1);
        QCOMPARE(frame_text(tag, "TPE1"), QString("Alpha/Beta"));
        QCOMPARE(AudioFile(path).get_tag("artist"), QString("Alpha/Beta"));
    }

    // The TXXX frame of another tool keeps its description and value in both versions.
    void txxx_kept_in_both_versions() {
        fixtures::Workspace ws;
        const QString path = ws.copy("tagged.mp3");
        // Both passes use the same file, so the v2.3 save starts from the v2.4 tag the first pass
        // wrote.
        for (int version : {4, 3}) {
            AudioFile f(path);
            f.set_tag("title", QString("v%1").arg(version));
            f.save(version);
            const QByteArray tag = probe::id3_tag(path);
            QCOMPARE(int(tag[3]), version);
            QStringList texts;
            // A tag may hold several TXXX frames told apart by description, so all are gathered
            // instead of taking the first.
            for (const auto& data : probe::raw_frame_data(tag, "TXXX"))
                texts << probe::raw_text(data);
            QVERIFY2(texts.contains("TXXX_KEEP\nkeep me"), qPrintable(texts.join(" | ")));
        }
    }
};

QTEST_MAIN(TestId3Versions)
#include "test_id3_versions.moc"
