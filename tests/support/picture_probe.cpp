/*
 * Puts a fixed pair of pictures into an audio file and lists the pictures a file holds, both
 * directly through TagLib. The path's suffix, compared case-sensitively, picks the TagLib file
 * class. MP3 and WAV share the ID3v2 helpers, while FLAC and MP4 go through their own picture
 * types. Every listing branch builds its lines with the same formatter, so lists taken before and
 * after a write can be compared as plain strings.
 */
#include "picture_probe.h"

#include "fixtures.h"

#include <QCryptographicHash>
#include <QFile>

#include <taglib/attachedpictureframe.h>
#include <taglib/flacfile.h>
#include <taglib/flacpicture.h>
#include <taglib/id3v2tag.h>
#include <taglib/mp4file.h>
#include <taglib/mpegfile.h>
#include <taglib/wavfile.h>

namespace picture_probe {

namespace {

// Copies by explicit length, as image data holds zero bytes that would end a C string.
TagLib::ByteVector tl(const QByteArray& b) {
    return TagLib::ByteVector(b.constData(), unsigned(b.size()));
}

QByteArray qt(const TagLib::ByteVector& v) {
    return QByteArray(v.data(), int(v.size()));
}

// The tag takes ownership of the frame in addFrame and deletes it later, so the frame is made with
// new and never deleted here.
void add_apic(TagLib::ID3v2::Tag* tag, const QByteArray& data, const char* mime,
              TagLib::ID3v2::AttachedPictureFrame::Type type, const char* description) {
    auto* apic = new TagLib::ID3v2::AttachedPictureFrame;
    apic->setMimeType(mime);
    apic->setType(type);
    apic->setDescription(description);
    apic->setPicture(tl(data));
    tag->addFrame(apic);
}

// Old pictures go first, so these two are the only APIC frames left. They are added back cover
// first, so code that simply takes the first picture gets the wrong one and shows up in a test.
void two_apic_frames(TagLib::ID3v2::Tag* tag, const QByteArray& png, const QByteArray& jpg) {
    tag->removeFrames("APIC");
    add_apic(tag, png, "image/png", TagLib::ID3v2::AttachedPictureFrame::BackCover, "Back");
    add_apic(tag, jpg, "image/jpeg", TagLib::ID3v2::AttachedPictureFrame::FrontCover, "Front");
}

// As with ID3v2 frames, the file owns the picture once addPicture has it.
void add_flac_picture(TagLib::FLAC::File& f, const QByteArray& data, const char* mime,
                      TagLib::FLAC::Picture::Type type) {
    auto* p = new TagLib::FLAC::Picture;
    p->setMimeType(mime);
    p->setType(type);
    p->setData(tl(data));
    f.addPicture(p);
}

QStringList id3_lines(TagLib::ID3v2::Tag* tag) {
    QStringList out;
    if (!tag)
        return out;
    for (auto* frame : tag->frameList("APIC")) {
        auto* apic = static_cast<TagLib::ID3v2::AttachedPictureFrame*>(frame);
        out << describe(QString::number(int(apic->type())), apic->mimeType().toCString(),
                        qt(apic->picture()));
    }
    return out;
}

} // namespace

QString describe(const QString& type, const QByteArray& kind, const QByteArray& data) {
    // SHA-1 gives 40 hex digits, of which the first 12 are kept. A front cover JPEG of 1234 bytes
    // in an MP3 gives "3 image/jpeg 1234 " followed by those 12 digits.
    const QByteArray digest = QCryptographicHash::hash(data, QCryptographicHash::Sha1).toHex();
    return QString("%1 %2 %3 %4")
        .arg(type, QString::fromLatin1(kind))
        .arg(data.size())
        .arg(QString::fromLatin1(digest.left(12)));
}

void give_two_pictures(const QString& path) {
    const QByteArray png = fixtures::read(fixtures::path("cover.png"));
    const QByteArray jpg = fixtures::read(fixtures::path("cover.jpg"));
    const QByteArray name = QFile::encodeName(path);
    // Stays false for a suffix that no branch knows, so such a path ends in qFatal just like a
    // failed save.
    bool saved = false;
    if (path.endsWith(".mp3")) {
        TagLib::MPEG::File f(name.constData(), false);
        // The argument true creates an ID3v2 tag when the MP3 has none, so the pointer can be used
        // without a check. StripNone then leaves other kinds of tag in place, and v3 writes the
        // tag as ID3v2.3.
        two_apic_frames(f.ID3v2Tag(true), png, jpg);
        saved = f.save(TagLib::MPEG::File::ID3v2, TagLib::File::StripNone, TagLib::ID3v2::v3);
    } else if (path.endsWith(".wav")) {
        TagLib::RIFF::WAV::File f(name.constData(), false);
        two_apic_frames(f.ID3v2Tag(), png, jpg);
        saved =
            f.save(TagLib::RIFF::WAV::File::AllTags, TagLib::File::StripNone, TagLib::ID3v2::v3);
    } else if (path.endsWith(".flac")) {
        TagLib::FLAC::File f(name.constData(), false);
        f.removePictures();
        add_flac_picture(f, png, "image/png", TagLib::FLAC::Picture::BackCover);
        add_flac_picture(f, jpg, "image/jpeg", TagLib::FLAC::Picture::FrontCover);
        saved = f.save();
    } else if (path.endsWith(".m4a")) {
        TagLib::MP4::File f(name.constData(), false);
        TagLib::MP4::CoverArtList list;
        list.append(TagLib::MP4::CoverArt(TagLib::MP4::CoverArt::PNG, tl(png)));
        list.append(TagLib::MP4::CoverArt(TagLib::MP4::CoverArt::JPEG, tl(jpg)));
        f.tag()->setItem("covr", TagLib::MP4::Item(list));
        saved = f.save();
    }
    if (!saved)
        qFatal("cannot give %s two pictures", qPrintable(path));
}

QStringList pictures_in(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    if (path.endsWith(".mp3")) {
        TagLib::MPEG::File f(name.constData(), false);
        // A file without an ID3v2 tag passes a null pointer, which gives an empty list.
        return id3_lines(f.hasID3v2Tag() ? f.ID3v2Tag() : nullptr);
    }
    if (path.endsWith(".wav")) {
        TagLib::RIFF::WAV::File f(name.constData(), false);
        return id3_lines(f.hasID3v2Tag() ? f.ID3v2Tag() : nullptr);
    }
    QStringList out;
    if (path.endsWith(".flac")) {
        TagLib::FLAC::File f(name.constData(), false);
        for (auto* p : f.pictureList())
            out << describe(QString::number(int(p->type())), p->mimeType().toCString(),
                            qt(p->data()));
        return out;
    }
    // Any suffix not handled above is opened as MP4; a file that is not valid as one gives an
    // empty list.
    TagLib::MP4::File f(name.constData(), false);
    if (!f.isValid() || !f.tag())
        return out;
    const auto& items = f.tag()->itemMap();
    if (items.contains("covr"))
        for (const auto& art : items["covr"].toCoverArtList())
            out << describe("-",
                            art.format() == TagLib::MP4::CoverArt::JPEG  ? "jpeg"
                            : art.format() == TagLib::MP4::CoverArt::PNG ? "png"
                                                                         : "other",
                            qt(art.data()));
    return out;
}

} // namespace picture_probe
