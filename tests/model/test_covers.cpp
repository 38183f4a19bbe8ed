// Cover art: the picture read, what a write leaves in the file (checked with TagLib), the
// image kind by name or by content, and the thumbnail.

#include "fixtures.h"
#include "model/audio_file.h"
#include "model/cover_image.h"
#include "picture_probe.h"

#include <QBuffer>
#include <QColorSpace>
#include <QImage>
#include <QtTest>

#include <taglib/attachedpictureframe.h>
#include <taglib/flacfile.h>
#include <taglib/flacpicture.h>
#include <taglib/id3v2tag.h>
#include <taglib/mp4file.h>
#include <taglib/mpegfile.h>
#include <taglib/wavfile.h>

namespace {

// Runs AudioFile's cover methods on mp3, wav, flac and m4a files and checks the outcome from two
// sides: through AudioFile itself, and through pictures(), which opens the file separately with
// TagLib. Pictures from the different tag formats are flattened into one struct, so the same
// assertions serve them all, and kind_of supplies the expected kind where formats differ.
// pictures() sees only the disk, so a change made with set_cover_art_data must be saved before it
// shows there, while add_cover_art and remove_cover_art write the file themselves. Several tests
// share the rows of formats_data.
struct Picture {
    QByteArray mime; // MIME type, or "jpeg"/"png" from the MP4 data type
    int type = -1;   // picture type; -1 for MP4
    QString description;
    // Stays -1 for FLAC and MP4 pictures, which are not held in APIC frames.
    int encoding = -1; // APIC text encoding
    QByteArray data;
};

// Copies the bytes, so the result outlives the TagLib file that pictures() closes on return. The
// explicit length keeps NUL bytes, which image data is full of.
QByteArray bytes_of(const TagLib::ByteVector& v) {
    return QByteArray(v.data(), int(v.size()));
}

// A null tag yields an empty list, which is how the callers report a file that has no ID3v2 tag on
// disk.
std::vector<Picture> id3_pictures(const TagLib::ID3v2::Tag* tag) {
    std::vector<Picture> out;
    if (!tag)
        return out;
    for (auto* f : tag->frameList("APIC")) {
        // The list holds base class pointers. The cast relies on TagLib building attached picture
        // frames for the APIC id.
        auto* apic = static_cast<TagLib::ID3v2::AttachedPictureFrame*>(f);
        out.push_back({QByteArray(apic->mimeType().toCString()), int(apic->type()),
                       QString::fromStdWString(apic->description().toWString()),
                       int(apic->textEncoding()), bytes_of(apic->picture())});
    }
    return out;
}

// Every picture the file holds, in file order, as TagLib reads it.
std::vector<Picture> pictures(const QString& path) {
    // Held in a variable because constData() must stay valid while TagLib opens the file.
    const QByteArray name = QFile::encodeName(path);
    std::vector<Picture> out;
    if (path.endsWith(".mp3")) {
        // The false skips reading the audio properties, which no check here needs.
        TagLib::MPEG::File f(name.constData(), false);
        // TagLib can return an empty tag object even when the file has none, so hasID3v2Tag() is
        // asked first.
        return id3_pictures(f.hasID3v2Tag() ? f.ID3v2Tag() : nullptr);
    }
    if (path.endsWith(".wav")) {
        TagLib::RIFF::WAV::File f(name.constData(), false);
        return id3_pictures(f.hasID3v2Tag() ? f.ID3v2Tag() : nullptr);
    }
    if (path.endsWith(".flac")) {
        TagLib::FLAC::File f(name.constData(), false);
        for (auto* p : f.pictureList())
            out.push_back({QByteArray(p->mimeType().toCString()), int(p->type()),
                           QString::fromStdWString(p->description().toWString()), -1,
                           bytes_of(p->data())});
        return out;
    }
    // Any other suffix is taken for MP4, so a new format needs its own branch above this line.
    TagLib::MP4::File f(name.constData(), false);
    const auto& items = f.tag()->itemMap();
    // A missing covr item and one with an empty list both give an empty result.
    if (items.contains("covr"))
        for (const auto& art : items["covr"].toCoverArtList())
            out.push_back({art.format() == TagLib::MP4::CoverArt::JPEG  ? "jpeg"
                           : art.format() == TagLib::MP4::CoverArt::PNG ? "png"
                                                                        : "other",
                           -1, QString(), -1, bytes_of(art.data())});
    return out;
}

QByteArray mp4_kind(bool jpeg) {
    return jpeg ? "jpeg" : "png";
}

// The expected picture kind in the file's own terms.
QByteArray kind_of(const QString& path, bool jpeg) {
    // MP4 marks a cover with a data type instead of a MIME string, so the expected value is the
    // short word that pictures() produces.
    if (path.endsWith(".m4a"))
        return mp4_kind(jpeg);
    return jpeg ? "image/jpeg" : "image/png";
}

QByteArray encode(const QImage& image, const char* format) {
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    // Qt can lack a plugin for a format. Stopping the whole run here keeps an empty array from
    // reaching a test, where it would look like a fault in the thumbnail code.
    if (!image.save(&buffer, format))
        qFatal("cannot encode a test image");
    return out;
}

QImage filled(int w, int h, QImage::Format format = QImage::Format_RGB32) {
    QImage image(w, h, format);
    image.fill(Qt::darkCyan);
    return image;
}

// Replaces whatever APIC frames the file has with two, the Artist picture ahead of the FrontCover
// one, so that order and picture type point to different pictures. Both are labelled image/jpeg
// whatever their bytes are.
void add_two_apic_frames(const QString& path, const QByteArray& first, const QByteArray& second) {
    const QByteArray name = QFile::encodeName(path);
    TagLib::MPEG::File f(name.constData(), false);
    // The true creates the tag when there is none, as in untagged.mp3.
    f.ID3v2Tag(true)->removeFrames("APIC");
    for (const auto& [data, type] :
         {std::pair{first, TagLib::ID3v2::AttachedPictureFrame::Artist},
          std::pair{second, TagLib::ID3v2::AttachedPictureFrame::FrontCover}}) {
        auto* apic = new TagLib::ID3v2::AttachedPictureFrame;
        apic->setMimeType("image/jpeg");
        apic->setType(type);
        apic->setPicture(TagLib::ByteVector(data.constData(), unsigned(data.size())));
        // The tag takes ownership of the frame, so it must not be deleted here.
        f.ID3v2Tag()->addFrame(apic);
    }
    // Writes the ID3v2 tag alone and leaves other tags in the file as they are.
    if (!f.save(TagLib::MPEG::File::ID3v2, TagLib::File::StripNone))
        qFatal("cannot prepare %s", qPrintable(path));
}

} // namespace

class TestCovers : public QObject {
    Q_OBJECT

    QByteArray jpg = fixtures::read(fixtures::path("cover.jpg"));
    // Reference bytes, read once when the test object is built. The JPEG is 300 x 150 and the PNG
    // 100 x 80, so only the first is larger than a thumbnail.
    QByteArray png = fixtures::read(fixtures::path("cover.png"));

private Q_SLOTS:
    // Qt Test does not run slots ending in _data as tests, so this table can be shared by calling
    // it from the data function of each test.
    void formats_data() {
        QTest::addColumn<QString>("untagged");
        QTest::addColumn<QString>("with_cover");
        QTest::addColumn<QString>("cover_fixture");
        QTest::newRow("mp3") << "untagged.mp3"
                             << "tagged.mp3"
                             << "cover.jpg";
        // An empty with_cover means the row has no fixture with a cover. Tests then stop early,
        // skip it or start from the untagged file.
        QTest::newRow("wav") << "untagged.wav"
                             << ""
                             << "";
        QTest::newRow("flac") << "untagged.flac"
                              << "tagged.flac"
                              << "cover.png";
        QTest::newRow("m4a") << "untagged.m4a"
                             << "aac.m4a"
                             << "cover.jpg";
    }

    void reads_the_embedded_cover_data() { formats_data(); }
    void reads_the_embedded_cover() {
        QFETCH(QString, untagged);
        QFETCH(QString, with_cover);
        QFETCH(QString, cover_fixture);
        // Opened straight from the fixture directory without a copy, which is fine only because
        // this test never saves.
        AudioFile bare(fixtures::path(untagged));
        QVERIFY(!bare.get_cover_art_data());
        QVERIFY(!bare.get_cover_art());
        if (with_cover.isEmpty())
            return;
        AudioFile f(fixtures::path(with_cover));
        const auto data = f.get_cover_art_data();
        QVERIFY(data);
        QCOMPARE(*data, fixtures::read(fixtures::path(cover_fixture)));
        QVERIFY(f.get_cover_art());
    }

    // The batch view compares covers by fingerprint: it must follow the bytes in every state
    // (as loaded, changed in memory, saved) and agree across formats.
    void fingerprint_follows_the_bytes() {
        fixtures::Workspace ws;
        // The mp3 and the m4a carry the same JPEG and the flac carries the PNG, which gives one
        // equal pair and one different pair across formats.
        AudioFile mp3(ws.copy("tagged.mp3")), m4a(ws.copy("aac.m4a")), flac(ws.copy("tagged.flac"));
        AudioFile bare(ws.copy("untagged.wav"));
        QVERIFY(!mp3.cover_fingerprint().isEmpty());
        QCOMPARE(mp3.cover_fingerprint(), m4a.cover_fingerprint()); // both hold cover.jpg
        QVERIFY(mp3.cover_fingerprint() != flac.cover_fingerprint());
        QVERIFY(bare.cover_fingerprint().isEmpty());
        QVERIFY(!bare.has_cover());

        // The wav receives the flac's picture, so the flac's fingerprint is the expected value in
        // each of the three states that follow: pending, saved, and loaded again from disk.
        bare.set_cover_art_data(png);
        QVERIFY(bare.has_cover());
        QCOMPARE(bare.cover_fingerprint(), flac.cover_fingerprint());
        bare.save();
        QCOMPARE(bare.cover_fingerprint(), flac.cover_fingerprint());
        bare.load();
        QCOMPARE(bare.cover_fingerprint(), flac.cover_fingerprint());

        QByteArray one_byte_off = jpg;
        // Flips the lowest bit of the middle byte. Length, beginning and end stay the same, so a
        // fingerprint built from those alone would not notice.
        one_byte_off[one_byte_off.size() / 2] = char(one_byte_off[one_byte_off.size() / 2] ^ 1);
        m4a.set_cover_art_data(one_byte_off);
        QVERIFY(m4a.cover_fingerprint() != mp3.cover_fingerprint());
        // Removal takes effect in memory at once: the fingerprint is empty without a save.
        m4a.set_cover_art_data(std::nullopt);
        QVERIFY(!m4a.has_cover());
        QVERIFY(m4a.cover_fingerprint().isEmpty());
    }

    // The kind comes from the image file's name: PNG bytes named .jpg are stored as JPEG.
    void add_cover_by_file_name_data() { formats_data(); }
    void add_cover_by_file_name() {
        QFETCH(QString, untagged);
        QFETCH(QString, with_cover);
        fixtures::Workspace ws;
        const QString image = ws.copy("cover.png", "really_png.jpg");
        // The untagged file tests adding and the tagged one tests replacing. In both cases one
        // picture must remain, so a version that appended would fail on the second file.
        for (const QString& fixture : {untagged, with_cover}) {
            if (fixture.isEmpty())
                continue;
            const QString path = ws.copy(fixture);
            AudioFile f(path);
            // The 3 selects ID3v2.3. No save follows, because the call writes the file itself and
            // pictures() below reads it from disk.
            QVERIFY(f.add_cover_art(image, 3));
            QCOMPARE(f.get_cover_art_data().value_or(QByteArray()), png); // re-read
            const auto pics = pictures(path);
            QCOMPARE(int(pics.size()), 1);
            QCOMPARE(pics[0].data, png);
            QCOMPARE(pics[0].mime, kind_of(path, true));
            // Type 3 is the front cover in both ID3v2 and FLAC. MP4 has no picture types, so there
            // the field keeps its -1.
            if (!path.endsWith(".m4a"))
                QCOMPARE(pics[0].type, 3);
            if (path.endsWith(".mp3") || path.endsWith(".wav")) {
                QCOMPARE(pics[0].description, QString("Front Cover"));
                QCOMPARE(pics[0].encoding, 1); // v2.3 has no UTF-8
            }
            if (path.endsWith(".flac"))
                QVERIFY(pics[0].description.isEmpty());
            // A new object proves the bytes come from the file and not from the state of f.
            QCOMPARE(AudioFile(path).get_cover_art_data().value_or(QByteArray()), png);
        }
    }

    void kind_by_file_name_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("jpeg");
        // The image is cover.jpg in every row, so the rows expecting PNG show the name overriding
        // the content. Only jpg and jpeg, in either case, count as JPEG. A file called just "jpg"
        // has no suffix and falls to PNG.
        QTest::newRow("jpg") << "a.jpg" << true;
        QTest::newRow("JPEG") << "a.JPEG" << true;
        QTest::newRow("png") << "a.png" << false;
        QTest::newRow("gif") << "a.gif" << false;
        QTest::newRow("no suffix") << "jpg" << false;
    }
    void kind_by_file_name() {
        QFETCH(QString, name);
        QFETCH(bool, jpeg);
        fixtures::Workspace ws;
        const QString path = ws.copy("untagged.flac");
        const QString image = ws.copy("cover.jpg", name);
        AudioFile f(path);
        QVERIFY(f.add_cover_art(image));
        QCOMPARE(pictures(path).at(0).mime, kind_of(path, jpeg));
    }

    // From bytes the kind comes from the content; nothing is written before save.
    void set_cover_art_data_by_content_data() { formats_data(); }
    void set_cover_art_data_by_content() {
        QFETCH(QString, untagged);
        QFETCH(QString, with_cover);
        fixtures::Workspace ws;
        const QString path = ws.copy(with_cover.isEmpty() ? untagged : with_cover);
        const QByteArray before = fixtures::read(path);
        AudioFile f(path);
        f.set_cover_art_data(png);
        QCOMPARE(f.get_cover_art_data().value_or(QByteArray()), png);
        // The getter already returns the new picture while the file is still byte for byte what it
        // was.
        QCOMPARE(fixtures::read(path), before);
        f.save(4);
        auto pics = pictures(path);
        QCOMPARE(int(pics.size()), 1);
        QCOMPARE(pics[0].data, png);
        QCOMPARE(pics[0].mime, kind_of(path, false));
        if (path.endsWith(".mp3") || path.endsWith(".wav"))
            QCOMPARE(pics[0].encoding, 3); // UTF-8 description in v2.4

        f.set_cover_art_data(jpg);
        // The same object saves again with another picture, going from ID3v2.4 back to v2.3 where
        // the file has such a tag. The count of one shows that the earlier picture was replaced.
        f.save(3);
        pics = pictures(path);
        QCOMPARE(int(pics.size()), 1);
        QCOMPARE(pics[0].mime, kind_of(path, true));
        QCOMPARE(AudioFile(path).get_cover_art_data().value_or(QByteArray()), jpg);

        // nullopt means no cover. The getter is empty at once, but the picture leaves the file
        // only with the save.
        f.set_cover_art_data(std::nullopt);
        QVERIFY(!f.get_cover_art_data());
        f.save(3);
        QCOMPARE(int(pictures(path).size()), 0);
        QVERIFY(!AudioFile(path).get_cover_art_data());
        // Restoring none on a file without a cover leaves it without one.
        f.set_cover_art_data(std::nullopt);
        f.save(3);
        QCOMPARE(int(pictures(path).size()), 0);
    }

    // The same PNG bytes: JPEG when added from a .jpg file, PNG when restored as bytes.
    void same_bytes_by_name_and_by_content() {
        fixtures::Workspace ws;
        const QString path = ws.copy("untagged.mp3");
        AudioFile f(path);
        QVERIFY(f.add_cover_art(ws.copy("cover.png", "x.jpg")));
        QCOMPARE(pictures(path).at(0).mime, QByteArray("image/jpeg"));
        // Gives the object its own bytes back. They do not change, but the kind is now worked out
        // from the content, so the label turns from JPEG to PNG on save.
        f.set_cover_art_data(f.get_cover_art_data());
        f.save();
        QCOMPARE(pictures(path).at(0).mime, QByteArray("image/png"));
    }

    void remove_cover_art_data() { formats_data(); }
    void remove_cover_art() {
        QFETCH(QString, untagged);
        QFETCH(QString, with_cover);
        fixtures::Workspace ws;
        const QString path = ws.copy(with_cover.isEmpty() ? untagged : with_cover);
        AudioFile f(path);
        // The row without a tagged fixture first gets a cover, so that every row has exactly one
        // picture to remove.
        if (with_cover.isEmpty())
            QVERIFY(f.add_cover_art(ws.copy("cover.jpg")));
        QCOMPARE(int(pictures(path).size()), 1);
        // Like adding, removal writes at once, which is why the file is inspected without a save.
        QVERIFY(f.remove_cover_art(4));
        QCOMPARE(int(pictures(path).size()), 0);
        QVERIFY(!f.get_cover_art_data());
        // A file without a cover is saved all the same.
        QVERIFY(f.remove_cover_art(3));
        QVERIFY(!AudioFile(path).get_cover_art_data());
    }

    void mp3_with_two_pictures() {
        fixtures::Workspace ws;
        const QString path = ws.copy("untagged.mp3");
        add_two_apic_frames(path, jpg, png);
        {
            AudioFile f(path);
            QCOMPARE(f.get_cover_art_data().value_or(QByteArray()), jpg); // first, any type
            // One call must clear both frames and leave only the new picture, not just replace the
            // one it read.
            QVERIFY(f.add_cover_art(ws.copy("cover.png")));
            QCOMPARE(int(pictures(path).size()), 1);
        }
        // TagLib rewrites the file after the first AudioFile is gone, so the object created next
        // loads both frames afresh.
        add_two_apic_frames(path, jpg, png);
        AudioFile f(path);
        QVERIFY(f.remove_cover_art());
        QCOMPARE(int(pictures(path).size()), 0);
    }

    // The back cover stands first in the file and is the one read, so position decides and not the
    // picture type. Adding a cover then replaces both pictures with a single front cover.
    void flac_back_cover_first() {
        fixtures::Workspace ws;
        const QString path = ws.copy("tagged.flac");
        {
            const QByteArray name = QFile::encodeName(path);
            TagLib::FLAC::File f(name.constData(), false);
            // Drops the fixture's own picture, which would otherwise come before the two added
            // here.
            f.removePictures();
            auto* back = new TagLib::FLAC::Picture;
            back->setType(TagLib::FLAC::Picture::BackCover);
            back->setMimeType("image/jpeg");
            back->setData(TagLib::ByteVector(jpg.constData(), unsigned(jpg.size())));
            auto* front = new TagLib::FLAC::Picture;
            front->setType(TagLib::FLAC::Picture::FrontCover);
            front->setMimeType("image/png");
            front->setData(TagLib::ByteVector(png.constData(), unsigned(png.size())));
            // The file object takes ownership of both pictures and frees them when the block ends,
            // before AudioFile opens the same path.
            f.addPicture(back);
            f.addPicture(front);
            QVERIFY(f.save());
        }
        AudioFile f(path);
        QCOMPARE(f.get_cover_art_data().value_or(QByteArray()), jpg);
        QVERIFY(f.add_cover_art(ws.copy("cover.png")));
        const auto pics = pictures(path);
        QCOMPARE(int(pics.size()), 1);
        QCOMPARE(pics[0].type, 3);
        QCOMPARE(pics[0].data, png);
    }

    // A cover change that failed must not wait in memory for the next save of any tag: the
    // file keeps both of its pictures through that save.
    void failed_cover_change_leaves_nothing_pending_data() {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<bool>("add");
        // Four fixtures times two operations give eight rows, named for example "tagged.mp3, add".
        for (const char* fixture : {"tagged.mp3", "tagged.wav", "tagged.flac", "aac.m4a"}) {
            QTest::newRow(qPrintable(QString("%1, add").arg(fixture))) << fixture << true;
            QTest::newRow(qPrintable(QString("%1, remove").arg(fixture))) << fixture << false;
        }
    }
    void failed_cover_change_leaves_nothing_pending() {
        QFETCH(QString, fixture);
        QFETCH(bool, add);
        fixtures::Workspace ws;
        const QString path = ws.copy(fixture);
        // Two pictures are needed because a leftover change would show in their number: a pending
        // add would leave one picture, a pending removal none.
        picture_probe::give_two_pictures(path);
        const QStringList before = picture_probe::pictures_in(path);
        const QString image = ws.copy("cover.jpg", "new.jpg");
        AudioFile f(path);
        const QByteArray fingerprint = f.cover_fingerprint();
        // Taking away write permission is what makes the change fail. This needs an ordinary user,
        // since root may write to a read-only file.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
        QVERIFY(!(add ? f.add_cover_art(image) : f.remove_cover_art()));
        QVERIFY(!f.has_unsaved_changes());
        QCOMPARE(f.cover_fingerprint(), fingerprint);
        // The file becomes writable again so that the title can be saved. A change still held in
        // memory would reach the disk with it.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        f.set_tag("title", "Later");
        f.save();
        QCOMPARE(AudioFile(path).get_tag("title"), QString("Later"));
        QCOMPARE(picture_probe::pictures_in(path), before);
    }

    void thumbnail_size_data() {
        QTest::addColumn<QByteArray>("image");
        QTest::addColumn<QSize>("thumb");
        // The longer side is brought down to 200 and the other follows: 1000 x 500 is divided by
        // 5, and 150 x 600 becomes 150 * 200 / 600 = 50 wide. A picture that already fits, such as
        // 100 x 80, is not enlarged.
        QTest::newRow("1000x500") << encode(filled(1000, 500), "JPEG") << QSize(200, 100);
        QTest::newRow("300x150 fixture")
            << fixtures::read(fixtures::path("cover.jpg")) << QSize(200, 100);
        QTest::newRow("150x600") << encode(filled(150, 600), "PNG") << QSize(50, 200);
        QTest::newRow("100x80 kept")
            << fixtures::read(fixtures::path("cover.png")) << QSize(100, 80);
    }
    void thumbnail_size() {
        QFETCH(QByteArray, image);
        QFETCH(QSize, thumb);
        fixtures::Workspace ws;
        AudioFile f(ws.copy("untagged.m4a"));
        // There is no save before the thumbnail is requested, so it is made from the bytes waiting
        // in memory.
        f.set_cover_art_data(image);
        const auto pixmap = f.get_cover_art();
        QVERIFY(pixmap);
        QCOMPARE(pixmap->size(), thumb);
    }

    // Palette and grey images show in RGB; a colour profile does not reach the thumbnail.
    void thumbnail_is_plain_rgb_data() {
        QTest::addColumn<QByteArray>("image");
        QTest::addColumn<bool>("profile");
        QImage palette(40, 30, QImage::Format_Indexed8);
        palette.setColorTable({qRgb(255, 0, 0), qRgb(0, 0, 255)});
        // For an indexed image the argument is a position in the colour table, so 1 fills it with
        // blue.
        palette.fill(1);
        QImage grey = filled(40, 30).convertToFormat(QImage::Format_Grayscale8);
        QImage profiled = filled(40, 30);
        profiled.setColorSpace(QColorSpace(QColorSpace::AdobeRgb));
        QTest::newRow("palette png") << encode(palette, "PNG") << false;
        QTest::newRow("grey png") << encode(grey, "PNG") << false;
        QTest::newRow("grey jpeg") << encode(grey, "JPEG") << false;
        QTest::newRow("png with profile") << encode(profiled, "PNG") << true;
    }
    void thumbnail_is_plain_rgb() {
        QFETCH(QByteArray, image);
        QFETCH(bool, profile);
        QImage source;
        QVERIFY(source.loadFromData(image));
        // Makes sure the encoded source really has a profile in the one row that claims it.
        // Without that, finding none in the thumbnail would prove nothing.
        QCOMPARE(source.colorSpace().isValid(), profile);
        const auto thumb = cover_thumbnail_image(image);
        QVERIFY(thumb);
        // An indexed image has a depth of 8 and a colour table, so either condition would reject
        // one.
        QVERIFY2(thumb->depth() >= 24 && thumb->colorTable().isEmpty(),
                 qPrintable(QString::number(thumb->format())));
        QVERIFY(thumb->format() != QImage::Format_Grayscale8);
        QVERIFY(!thumb->colorSpace().isValid());
        // 40 x 30 is below the thumbnail size, so the dimensions must come through unscaled.
        QCOMPARE(thumb->size(), source.size());
        // The same through a file, as the tag editor gets it.
        fixtures::Workspace ws;
        AudioFile f(ws.copy("untagged.flac"));
        f.set_cover_art_data(image);
        QVERIFY(f.get_cover_art());
        QCOMPARE(f.get_cover_art()->size(), source.size());
    }

    // Bytes that are no image are stored unchanged but give no thumbnail.
    void non_image_bytes_data() { formats_data(); }
    void non_image_bytes() {
        QFETCH(QString, untagged);
        fixtures::Workspace ws;
        const QString path = ws.copy(untagged);
        // The text has 24 characters and three bytes follow, 27 in total. The length must be
        // given, because otherwise the array would end at the NUL.
        const QByteArray junk("definitely not a picture\x00\x01\x02", 27);
        {
            AudioFile f(path);
            f.set_cover_art_data(junk);
            f.save();
        }
        AudioFile f(path);
        QCOMPARE(f.get_cover_art_data().value_or(QByteArray()), junk);
        QVERIFY(!f.get_cover_art());
        // Content that is not recognised as JPEG is labelled PNG, even when it is no picture.
        QCOMPARE(pictures(path).at(0).mime, kind_of(path, false));
        // An image file is another matter: bytes that begin like neither a JPEG nor a PNG are
        // refused there, and the cover stays as it was.
        fixtures::write(ws.file("junk.jpg"), junk);
        QVERIFY(!f.add_cover_art(ws.file("junk.jpg")));
        QCOMPARE(pictures(path).at(0).mime, kind_of(path, false));
        QCOMPARE(f.get_cover_art_data().value_or(QByteArray()), junk);
    }

    void m4a_empty_cover_list_is_no_cover() {
        fixtures::Workspace ws;
        const QString path = ws.copy("aac.m4a");
        {
            const QByteArray name = QFile::encodeName(path);
            TagLib::MP4::File f(name.constData(), false);
            f.tag()->setItem("covr", TagLib::MP4::CoverArtList());
            QVERIFY(f.save());
        }
        // Confirms that TagLib wrote the empty item instead of leaving it out. Otherwise the test
        // would only repeat the case of a file with no cover item.
        QVERIFY(fixtures::read(path).contains("covr"));
        AudioFile f(path);
        QVERIFY(!f.get_cover_art_data());
        QVERIFY(!f.get_cover_art());
        QVERIFY(f.add_cover_art(ws.copy("cover.png")));
        QCOMPARE(int(pictures(path).size()), 1);
    }

    void add_from_missing_image_fails_and_writes_nothing() {
        fixtures::Workspace ws;
        const QString path = ws.copy("tagged.mp3");
        const QByteArray before = fixtures::read(path);
        AudioFile f(path);
        // No file has been created under this name, so reading the image fails before there is
        // anything to write.
        QVERIFY(!f.add_cover_art(ws.file("nowhere.jpg")));
        QCOMPARE(fixtures::read(path), before);
        // The cover in memory must survive the failed call too. It is the JPEG that tagged.mp3
        // came with.
        QCOMPARE(f.get_cover_art_data().value_or(QByteArray()), jpg);
    }
};

QTEST_MAIN(TestCovers)
#include "test_covers.moc"
