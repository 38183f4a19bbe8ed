// The plans of the batch tools: changes grouped per file, the count of written values, and
// what stripping all tags takes from a file and what it leaves (read back with TagLib).

#include "../model/file_probe.h"
#include "edit/tool_plans.h"
#include "fixtures.h"
#include "text/tag_vocabulary.h"

#include <QFile>
#include <QtTest>

#include <taglib/attachedpictureframe.h>
#include <taglib/commentsframe.h>
#include <taglib/flacfile.h>
#include <taglib/id3v2tag.h>
#include <taglib/mp4file.h>
#include <taglib/mpegfile.h>
#include <taglib/textidentificationframe.h>
#include <taglib/wavfile.h>
#include <taglib/xiphcomment.h>

#include <memory>

namespace {

// TagLib opens files by a C string. Callers keep the returned array in a local, so that
// constData() stays valid while the file is opened.
QByteArray encoded(const QString& path) {
    return QFile::encodeName(path);
}

QString text(const TagLib::String& s) {
    return QString::fromStdWString(s.toWString());
}

// Copies the bytes, so the result outlives the TagLib object that the vector came from.
QByteArray bytes(const TagLib::ByteVector& v) {
    return QByteArray(v.data(), int(v.size()));
}

// A TXXX frame and a second picture, as another tagger leaves them.
void add_id3_extras(TagLib::ID3v2::Tag& tag) {
    // The tag owns a frame once addFrame has taken it, so none of the three frames made here is
    // deleted.
    auto* txxx = new TagLib::ID3v2::UserTextIdentificationFrame(TagLib::String::UTF8);
    txxx->setDescription("OTHER_TOOL");
    txxx->setText("stays");
    tag.addFrame(txxx);
    auto* tsrc = new TagLib::ID3v2::TextIdentificationFrame("TSRC", TagLib::String::UTF8);
    tsrc->setText("USX9P0000001");
    tag.addFrame(tsrc);
    auto* apic = new TagLib::ID3v2::AttachedPictureFrame;
    apic->setType(TagLib::ID3v2::AttachedPictureFrame::BackCover);
    apic->setPicture(TagLib::ByteVector("back cover bytes"));
    tag.addFrame(apic);
}

// Puts metadata the program does not manage into a fixture copy.
void add_extras(const QString& path) {
    const QByteArray name = encoded(path);
    if (path.endsWith(".mp3")) {
        TagLib::MPEG::File f(name.constData(), false);
        // Passing true creates the tag when the file has none, so the pointer can be dereferenced.
        add_id3_extras(*f.ID3v2Tag(true));
        // StripNone leaves other kinds of tag in the file alone. QVERIFY leaves by a plain return,
        // which is why this helper returns void and why a failure here does not stop the calling
        // test by itself.
        QVERIFY(f.save(TagLib::MPEG::File::ID3v2, TagLib::File::StripNone));
    } else if (path.endsWith(".wav")) {
        TagLib::RIFF::WAV::File f(name.constData(), false);
        add_id3_extras(*f.ID3v2Tag());
        QVERIFY(f.save(TagLib::RIFF::WAV::File::ID3v2, TagLib::File::StripNone));
    } else if (path.endsWith(".flac")) {
        TagLib::FLAC::File f(name.constData(), false);
        f.xiphComment(true)->addField("REPLAYGAIN_TRACK_GAIN", "-3.2 dB");
        QVERIFY(f.save());
    } else {
        TagLib::MP4::File f(name.constData(), false);
        f.tag()->setItem("\251grp", TagLib::StringList("Grouping stays"));
        f.tag()->setItem("----:com.apple.iTunes:OTHER_TOOL", TagLib::StringList("stays"));
        QVERIFY(f.save());
    }
}

// What a reader sees of the file once the strip is done.
struct Seen {
    QStringList managed; // native keys of the ten tags still present
    // Pictures of every type count, so a back cover left behind would show as well as a front
    // cover.
    int pictures = 0;
    QStringList extras; // the metadata add_extras put in, as "key=value"
    QByteArray audio;   // the audio itself, or its checksum where the format has one
};

// Walks the top-level atoms only and returns the payload of the first one of the given type, or an
// empty array when there is none. An atom starts with a four-byte big-endian size and a four-byte
// type, and the size includes those eight bytes: with size 24 at position 0, the payload is the 16
// bytes from 8 and the next atom starts at 24.
QByteArray mp4_atom(const QByteArray& file, const QByteArray& type) {
    for (int pos = 0; pos + 8 <= file.size();) {
        const int size = probe::big_endian32(file, pos);
        if (file.mid(pos + 4, 4) == type)
            return file.mid(pos + 8, size - 8);
        // A size below the header's own eight bytes gives no usable step forward; a zero would
        // keep the loop at the same position for good.
        if (size < 8)
            break;
        pos += size;
    }
    return QByteArray();
}

// A null tag stands for a file without ID3v2 and leaves seen as it was: nothing managed, no
// pictures, no extras.
void seen_in_id3(const TagLib::ID3v2::Tag* tag, Seen& seen) {
    if (!tag)
        return;
    // TagLib turns the year frame of an ID3v2.3 tag into TDRC on reading, so one list serves both
    // versions the strip test writes. Comments are handled apart, below.
    for (const char* id : {"TIT2", "TPE1", "TPE2", "TALB", "TCOM", "TDRC", "TRCK", "TPOS", "TCON"})
        if (!tag->frameList(id).isEmpty())
            seen.managed << id;
    // Each comment frame is listed with its language, as in "COMM/eng", so a failed comparison
    // tells which one was left.
    for (auto* f : tag->frameList("COMM"))
        seen.managed << "COMM/" + QString::fromLatin1(bytes(
                                      static_cast<TagLib::ID3v2::CommentsFrame*>(f)->language()));
    seen.pictures = int(tag->frameList("APIC").size());
    for (auto* f : tag->frameList("TXXX")) {
        auto* t = static_cast<TagLib::ID3v2::UserTextIdentificationFrame*>(f);
        // The field list of a TXXX frame starts with its description, so the value is taken from
        // the back: OTHER_TOOL, stays gives "OTHER_TOOL=stays".
        seen.extras << text(t->description()) + "=" + text(t->fieldList().back());
    }
    for (auto* f : tag->frameList("TSRC"))
        seen.extras << "TSRC=" + text(f->toString());
}

Seen read_back(const QString& path) {
    Seen seen;
    const QByteArray name = encoded(path);
    const QByteArray file = fixtures::read(path);
    if (path.endsWith(".mp3")) {
        TagLib::MPEG::File f(name.constData(), false);
        seen_in_id3(f.hasID3v2Tag() ? f.ID3v2Tag() : nullptr, seen);
        // Everything behind the leading tag counts as audio, so a tag that grows or shrinks moves
        // these bytes without changing the result.
        seen.audio = file.mid(probe::id3_tag(path).size());
    } else if (path.endsWith(".wav")) {
        TagLib::RIFF::WAV::File f(name.constData(), false);
        // For a WAV file TagLib hands out a tag object even when the file has no ID3v2 tag, so
        // hasID3v2Tag has to decide.
        seen_in_id3(f.hasID3v2Tag() ? f.ID3v2Tag() : nullptr, seen);
        // An INFO list is a second place for tags in a WAV file, so one that survives the strip
        // counts as a managed tag left behind.
        if (probe::chunk_ids(file).contains("LIST/INFO"))
            seen.managed << "LIST/INFO";
        seen.audio = probe::chunk_data(file, "data");
    } else if (path.endsWith(".flac")) {
        // True makes TagLib read the audio properties, which signature() below needs; the other
        // formats do without them.
        TagLib::FLAC::File f(name.constData(), true);
        const auto fields = f.xiphComment(true)->fieldListMap();
        for (auto it = fields.begin(); it != fields.end(); ++it) {
            const QString key = text(it->first);
            // TagLib keeps Vorbis field names in upper case while this lookup uses lower case.
            // ENCODER goes into neither list, so the expected extras need not mention it.
            if (file_tag_keys().contains(key.toLower()))
                seen.managed << key;
            else if (key != "ENCODER")
                seen.extras << key + "=" + text(it->second.front());
        }
        seen.pictures = int(f.pictureList().size());
        // This is the MD5 of the unencoded audio as stored in the stream info block; it is read,
        // not computed from the frames.
        seen.audio = bytes(f.audioProperties()->signature());
    } else {
        TagLib::MP4::File f(name.constData(), false);
        const auto& items = f.tag()->itemMap();
        for (const char* atom : {"\251nam", "\251ART", "aART", "\251alb", "\251wrt", "\251day",
                                 "trkn", "disk", "\251gen", "\251cmt"})
            if (items.contains(TagLib::String(atom, TagLib::String::Latin1)))
                seen.managed << QString::fromLatin1(atom);
        // One covr item holds all the covers, so its list is counted rather than the item.
        if (items.contains("covr"))
            seen.pictures = int(items["covr"].toCoverArtList().size());
        for (const char* atom : {"\251grp", "----:com.apple.iTunes:OTHER_TOOL"}) {
            const TagLib::String key(atom, TagLib::String::Latin1);
            if (items.contains(key))
                seen.extras << text(key) + "=" + text(items[key].toStringList().front());
        }
        seen.audio = mp4_atom(file, "mdat");
    }
    // The formats deliver their fields in different orders; sorting lets the test compare with its
    // own sorted list.
    seen.extras.sort();
    return seen;
}

} // namespace

// Covers the path of a batch tool: single changes become one FileChange per file, apply_plan
// writes them, and the result is counted or read back. Each test works on copies in its own
// workspace.
class TestToolPlans : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void changes_are_grouped_by_first_change() {
        fixtures::Workspace ws;
        AudioFile a(ws.copy("tagged.mp3", "a.mp3"));
        AudioFile b(ws.copy("tagged.flac", "b.flac"));
        // The changes alternate between the files. b comes first in the plan because the first
        // change is its own, and each file keeps its changes in the order given. The empty genre
        // stays in the plan as a value of its own.
        const std::vector<TagValueChange> changes = {
            {&b, "title", "1"}, {&a, "artist", "2"}, {&b, "album", "3"}, {&a, "genre", ""}};
        const std::vector<FileChange> plan = group_by_file(changes);
        QCOMPARE(plan_files(plan), (std::vector<AudioFile*>{&b, &a}));
        using Tags = std::vector<std::pair<QString, QString>>;
        QCOMPARE(plan[0].tags, (Tags{{"title", "1"}, {"album", "3"}}));
        QCOMPARE(plan[1].tags, (Tags{{"artist", "2"}, {"genre", ""}}));
        QVERIFY(!plan[0].cover && !plan[1].cover); // pictures stay alone
        QVERIFY(group_by_file({}).empty());
    }

    // Values count when their file was written; a failed file adds none.
    void written_values_count_done_files_only() {
        fixtures::Workspace ws;
        AudioFile a(ws.copy("tagged.mp3", "a.mp3"));
        AudioFile locked(ws.copy("tagged.flac", "b.flac"));
        AudioFile c(ws.copy("tagged.wav", "c.wav"));
        QFile::setPermissions(locked.filepath, QFileDevice::ReadOwner);
        const std::vector<FileChange> plan = group_by_file({{&a, "title", "x"},
                                                            {&locked, "title", "x"},
                                                            {&locked, "album", "x"},
                                                            {&c, "title", "x"},
                                                            {&c, "album", "x"},
                                                            {&a, "album", "x"}});
        const ApplyResult result = apply_plan(plan, ApplyOptions{});
        // Two values each for a and c make 4; the two for the locked file are left out. Errors
        // count per file, so its two values give one error, and c is written although it comes
        // after the failure.
        QCOMPARE(values_written(plan, result), 4);
        QCOMPARE(result.errors.size(), 1);
    }

    void strip_keeps_what_is_not_a_tag_data() {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QStringList>("extras");
        // ffmpeg wrote the fixtures' comment as a TXXX frame: not one of the ten, so it stays.
        const QStringList id3 = {"OTHER_TOOL=stays", "TSRC=USX9P0000001",
                                 "comment=Fixture comment"};
        // The expected extras are those the fixture already holds, here TXXX_KEEP, together with
        // those add_extras puts in.
        QTest::newRow("mp3") << "tagged.mp3" << (QStringList{"TXXX_KEEP=keep me"} + id3);
        QTest::newRow("wav") << "tagged.wav" << id3;
        QTest::newRow("flac") << "tagged.flac"
                              << QStringList{"DESCRIPTION=Fixture comment", "MOOD=calm",
                                             "REPLAYGAIN_TRACK_GAIN=-3.2 dB"};
        QTest::newRow("m4a") << "aac.m4a"
                             << QStringList{"----:com.apple.iTunes:OTHER_TOOL=stays",
                                            "\u00a9grp=Grouping stays"};
    }
    void strip_keeps_what_is_not_a_tag() {
        QFETCH(QString, fixture);
        QFETCH(QStringList, extras);
        extras.sort();
        fixtures::Workspace ws;
        const QString path = ws.copy(fixture);
        add_extras(path);
        const Seen before = read_back(path);
        // Without tags and pictures to begin with, the checks after the strip would pass without
        // proving anything.
        QVERIFY(!before.managed.isEmpty());
        QVERIFY(before.pictures > 0);
        QCOMPARE(before.extras.join(" | "), extras.join(" | "));

        AudioFile file(path);
        // The second round strips the file the first one has already emptied, through the same
        // AudioFile, so repeating the strip must also succeed and leave extras and audio alone.
        for (int version : {3, 4}) {
            const ApplyResult result =
                apply_plan({strip_tags_change(&file)}, {version, true, {}, {}});
            QVERIFY2(result.ok(), qPrintable(result.errors.join('\n')));
            // The file is read afresh with TagLib, apart from the model; the checks on file
            // further down then ask whether the model in memory agrees with the disk.
            const Seen after = read_back(path);
            QCOMPARE(after.managed, QStringList());
            QCOMPARE(after.pictures, 0);
            QCOMPARE(after.extras, extras);
            QCOMPARE(after.audio, before.audio);
            for (const QString& key : file_tag_keys())
                QCOMPARE(file.get_tag(key), QString());
            QVERIFY(!file.has_cover());
        }
    }
};

QTEST_GUILESS_MAIN(TestToolPlans)
#include "test_tool_plans.moc"
