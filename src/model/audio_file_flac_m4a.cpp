// FLAC (Vorbis comments, PICTURE blocks) and M4A (MP4 item list, "covr").

#include "model/audio_file_formats.h"
#include "model/cover_image.h"
#include "model/file_commit.h"
#include "model/flac_metadata_layout.h"
#include "model/format_limits.h"
#include "model/mp4_fragments.h"
#include "model/mp4_text_items.h"
#include "model/read_stream.h"
#include "model/save_check.h"
#include "model/save_stream.h"
#include "model/tag_room.h"
#include "model/taglib_access.h"
#include "model/taglib_guard.h"
#include "model/vorbis_fields.h"

#include <QSet>

#include <taglib/flacfile.h>
#include <taglib/flacpicture.h>
#include <taglib/id3v2framefactory.h>
#include <taglib/mp4atom.h>
#include <taglib/mp4file.h>
#include <taglib/xiphcomment.h>

using namespace TagLib;

namespace {

// Reads tags, cover and stream properties of FLAC and MP4 files into a LoadedState, and writes
// PendingChanges back to them. Each load opens a ReadStream and hands the opened TagLib file to
// the matching state function. Each save makes its edits on one SaveStream, inside scopes that
// close the TagLib file before the next step touches the stream, and ends in commit_checked, so an
// exception thrown earlier never reaches the commit. For MP4, one table ties keys to item names in
// both directions; FLAC uses the keys themselves as field names, upper-cased on writing.
FLAC::Picture* make_flac_picture(const QByteArray& data, bool jpeg) {
    auto* p = new FLAC::Picture;
    p->setType(FLAC::Picture::FrontCover);
    p->setMimeType(cover_mime(jpeg));
    p->setData(to_tl_bytes(data));
    return p;
}

struct KeyItem {
    const char* key;
    const char* item; // Latin-1: "\251" is the 0xA9 byte of the atom name
};
// The octal escape ends after three digits. As "\xA9" it would run on into a following hex digit,
// such as the "a" of "alb" or the "d" of "day". The order here is also the order in which
// m4a_state lists the values.
constexpr KeyItem MP4_TAG_MAP[] = {
    {"title", "\251nam"},    {"artist", "\251ART"},   {"albumartist", "aART"},
    {"album", "\251alb"},    {"composer", "\251wrt"}, {"date", "\251day"},
    {"tracknumber", "trkn"}, {"discnumber", "disk"},  {"genre", "\251gen"},
    {"comment", "\251cmt"},
};

// Returns an empty name for a key outside the table, which write_m4a_changes takes as the sign to
// skip it. The Latin-1 conversion turns byte 0xA9 into one character, as in the names TagLib gives
// its items.
String mp4_item_name(const QString& key) {
    for (const auto& m : MP4_TAG_MAP)
        if (key == QLatin1String(m.key))
            return String(m.item, String::Latin1);
    return String();
}

bool is_pair_item(const QString& key) {
    return key == "tracknumber" || key == "discnumber";
}

// TagLib names only AAC and ALAC; for anything else the sample entry of the first sound
// track tells the codec.
QString mp4_sample_entry_type(MP4::File& f) {
    // This walks the atom tree anew, so mp4_codec calls it only when TagLib's own properties did
    // not settle the codec.
    MP4::Atoms atoms(&f);
    MP4::Atom* moov = atoms.find("moov");
    if (!moov)
        return QString();
    for (MP4::Atom* trak : moov->findall("trak")) {
        MP4::Atom* hdlr = trak->find("mdia", "hdlr");
        MP4::Atom* stsd = trak->find("mdia", "minf", "stbl", "stsd");
        if (!hdlr || !stsd)
            continue;
        // An atom's offset points at its 8-byte header. In "hdlr" 4 bytes of version and flags and
        // 4 reserved bytes follow, so the handler type starts at byte 16.
        f.seek(hdlr->offset);
        if (f.readBlock(hdlr->length).mid(16, 4) != "soun")
            continue;
        f.seek(stsd->offset);
        const ByteVector data = f.readBlock(stsd->length);
        // Header (8), version and flags (4), entry count (4) and the first entry's size (4) put
        // the entry's type at bytes 20 to 23. A shorter atom gives an empty string, and later
        // tracks are not tried. Trimming drops the spaces that pad short types.
        return data.size() >= 24 ? QString::fromLatin1(from_tl(data.mid(20, 4))).trimmed()
                                 : QString();
    }
    return QString();
}

QString mp4_codec(MP4::File& f) {
    const auto* props = f.audioProperties();
    if (props && props->codec() == MP4::Properties::ALAC)
        return QStringLiteral("ALAC");
    if (props && props->codec() == MP4::Properties::AAC)
        return QStringLiteral("AAC");
    const QString id = mp4_sample_entry_type(f);
    const QString base = id.section('.', 0, 0).toLower();
    if (base == "mp4a" || base == "aac")
        return QStringLiteral("AAC");
    if (base == "alac")
        return QStringLiteral("ALAC");
    // An unknown type is shown in capitals, so "ec-3" becomes "EC-3"; with no type found the
    // container's name stands in.
    return id.isEmpty() ? QStringLiteral("MP4") : id.toUpper();
}

void write_flac_changes(FLAC::File& f, const PendingChanges& changes) {
    if (!changes.tags.empty()) {
        // Passing true creates the comment block when the file has none.
        Ogg::XiphComment* xiph = f.xiphComment(true);
        for (const auto& [key, value] : changes.tags) {
            const String name = to_tl(key.toUpper());
            // The last argument of addField replaces every value the name had, so a field with
            // several values ends up with one.
            if (value.isEmpty())
                xiph->removeFields(name);
            else
                xiph->addField(name, to_tl(value), true);
        }
    }
    // An unset cover leaves the pictures alone. A set one first removes them all, whatever their
    // type, so a cover without data means removal.
    if (changes.cover) {
        f.removePictures();
        // The file takes ownership of the picture, so it must not be deleted here.
        if (changes.cover->data)
            f.addPicture(make_flac_picture(*changes.cover->data, changes.cover->jpeg));
    }
}

void write_m4a_changes(MP4::Tag* tag, const PendingChanges& changes) {
    for (const auto& [key, value] : changes.tags) {
        const String name = mp4_item_name(key);
        if (name.isEmpty())
            continue;
        // A missing or non-numeric part of a pair becomes 0: "3/12" is stored as (3, 12) and "3"
        // as (3, 0). A text item is replaced by a list with one string, dropping further strings
        // it held.
        if (value.isEmpty())
            tag->removeItem(name);
        else if (is_pair_item(key))
            tag->setItem(name, MP4::Item(value.section('/', 0, 0).toInt(),
                                         value.section('/', 1, 1).toInt()));
        else
            tag->setItem(name, StringList(to_tl(value)));
    }
    if (changes.cover) {
        if (changes.cover->data) {
            const auto kind = changes.cover->jpeg ? MP4::CoverArt::JPEG : MP4::CoverArt::PNG;
            MP4::CoverArtList list;
            list.append(MP4::CoverArt(kind, to_tl_bytes(*changes.cover->data)));
            // The whole list is replaced, so further pictures in the item go too.
            tag->setItem("covr", list);
        } else {
            tag->removeItem("covr");
        }
    }
}

// TagLib leaves a grown item list at most 1 KiB of "free" room. When the audio moves anyway,
// a stand-in item of the size of the room wanted is saved and removed again: TagLib then
// turns the space it took into a "free" atom after the list and updates every size and chunk
// offset itself. All of it happens on the new content in memory.
void leave_mp4_room(SaveStream& stream) {
    const String stand_in("\251pad", String::Latin1);
    {
        MP4::File f(&stream, false);
        // A file that already has an item of this name is left without extra room; otherwise its
        // own item would be overwritten and then removed.
        if (!f.isValid() || !f.tag() || f.tag()->contains(stand_in))
            return;
        f.tag()->setItem(stand_in, StringList(String(std::string(ROOM_AFTER_MOVE, ' '))));
        if (!f.save())
            throw AudioFileError(
                QStringLiteral("could not write the tags to %1").arg(stream.path()));
    }
    MP4::File f(&stream, false);
    if (!f.isValid() || !f.tag())
        throw AudioFileError(QStringLiteral("could not write the tags to %1").arg(stream.path()));
    f.tag()->removeItem(stand_in);
    if (!f.save())
        throw AudioFileError(QStringLiteral("could not write the tags to %1").arg(stream.path()));
}

} // namespace

LoadedState load_flac(const QString& path) {
    ReadStream stream(path);
    FLAC::File f(&stream, ID3v2::FrameFactory::instance(), true, AudioProperties::Average);
    check_opened(f, path, "FLAC", false);
    return flac_state(f, stream);
}

// Prefers the comment's own bytes and falls back to TagLib's parsed fields only when
// read_flac_vorbis_comment gives nothing.
LoadedState flac_state(FLAC::File& f, IOStream& stream) {
    LoadedState out;
    if (const auto comment = read_flac_vorbis_comment(stream)) {
        // A name answers with its first value; one whose first value is empty is not there.
        QSet<QString> seen;
        for (const QByteArray& field : comment->fields) {
            auto [name, value] = vorbis_field(field);
            if (name.isEmpty() || seen.contains(name))
                continue;
            // The name is marked before its value is looked at: "ARTIST=" followed by "ARTIST=B"
            // gives no artist. It must also come before the move below, which empties the name.
            seen.insert(name);
            if (!value.isEmpty())
                out.values.emplace_back(std::move(name), std::move(value));
        }
    } else if (Ogg::XiphComment* xiph = f.xiphComment(false)) {
        for (const auto& [name, values] : xiph->fieldListMap()) {
            if (values.isEmpty() || values.front().isEmpty())
                continue;
            out.values.emplace_back(from_tl(name).toLower(), from_tl(values.front()));
        }
    }
    const List<FLAC::Picture*> pictures = f.pictureList();
    // The first picture counts as the cover, whatever its type.
    if (!pictures.isEmpty()) {
        const ByteVector& data = pictures.front()->data();
        note_cover(out, data.data(), data.size());
    }
    note_stream(out, f.audioProperties());
    out.codec = QStringLiteral("FLAC");
    return out;
}

void save_flac(const QString& path, const PendingChanges& changes,
               std::optional<LoadedState>* written) {
    SaveStream stream(path);
    // Checked before anything in the stream is changed.
    if (changes.cover && changes.cover->data)
        check_flac_picture_fits(flac_picture_block_size(
            changes.cover->data->size(), qstrlen(cover_mime(changes.cover->jpeg)), 0));
    // TagLib renders every field again, each cut at its first NUL: the fields are laid out
    // here from the bytes the file holds, and TagLib's block is replaced by them after its save.
    // A block whose lengths do not add up is left to TagLib, which reads what it can of it.
    std::optional<QByteArray> body;
    {
        // Without a readable comment the changes are applied to an empty one, just to check their
        // size; body then stays unset and the fields TagLib writes are kept.
        const std::optional<VorbisComment> comment = read_flac_vorbis_comment(stream);
        VorbisComment changed = comment.value_or(VorbisComment{});
        apply_vorbis_changes(changed, changes.tags);
        const QByteArray rendered = render_vorbis_comment(changed);
        check_flac_comment_fits(rendered.size());
        if (comment)
            body = rendered;
    }
    // Most saves change the comment alone, and the blocks can be laid out without TagLib.
    if (body && !changes.cover) {
        // No FLAC::File is opened on this path, so check_opened does not run and the write check
        // is made here.
        check_writable(stream, path);
        // When this returns false, the save goes on through TagLib below.
        if (lay_out_flac_comment(stream, *body)) {
            commit_checked(stream, AudioFormat::Flac, written);
            return;
        }
    }
    // Has to be read before TagLib's save rearranges the blocks, because keep_flac_room needs the
    // old layout.
    const FlacLayout before = read_flac_layout(stream);
    {
        FLAC::File f(&stream, ID3v2::FrameFactory::instance(), false);
        check_opened(f, path, "FLAC", true);
        write_flac_changes(f, changes);
        if (!f.save())
            throw AudioFileError(QStringLiteral("could not write the tags to %1").arg(path));
    }
    // body already holds the tag changes, so replacing TagLib's block loses none of them.
    if (body && !replace_flac_vorbis_comment(stream, *body))
        throw AudioFileError(QStringLiteral("could not write the tags to %1").arg(path));
    keep_flac_room(stream, before);
    commit_checked(stream, AudioFormat::Flac, written);
}

LoadedState load_m4a(const QString& path) {
    ReadStream stream(path);
    MP4::File f(&stream, true, AudioProperties::Average);
    check_opened(f, path, "MP4", false);
    return m4a_state(f);
}

LoadedState m4a_state(MP4::File& f) {
    LoadedState out;
    if (MP4::Tag* tag = f.tag()) {
        const std::map<QByteArray, QStringList> texts = read_mp4_texts(f);
        const MP4::ItemMap& items = tag->itemMap();
        for (const auto& m : MP4_TAG_MAP) {
            auto it = items.find(String(m.item, String::Latin1));
            if (it == items.end())
                continue;
            const QString key = QString::fromLatin1(m.key);
            QString value;
            // Pair (3, 12) gives the value "3" and the raw value "3/12"; (3, 0) gives "3" alone;
            // (0, 12) gives no value but still the raw "0/12".
            if (is_pair_item(key)) {
                const MP4::Item::IntPair pair = it->second.toIntPair();
                value = pair.first == 0 ? QString() : QString::number(pair.first);
                if (pair.second != 0)
                    out.raw_values.emplace_back(
                        key, QStringLiteral("%1/%2").arg(pair.first).arg(pair.second));
            } else if (auto whole = texts.find(QByteArray(m.item)); whole != texts.end()) {
                value = whole->second.front();
            } else {
                const StringList list = it->second.toStringList();
                value = list.isEmpty() ? QString() : from_tl(list.front());
            }
            if (!value.isEmpty())
                out.values.emplace_back(key, value);
        }
        auto covr = items.find("covr");
        if (covr != items.end()) {
            const MP4::CoverArtList art = covr->second.toCoverArtList();
            if (!art.isEmpty()) {
                // The local copy keeps the bytes alive while note_cover reads through the pointer.
                const ByteVector data = art.front().data();
                note_cover(out, data.data(), data.size());
            }
        }
    }
    note_stream(out, f.audioProperties());
    out.codec = mp4_codec(f);
    return out;
}

void save_m4a(const QString& path, const PendingChanges& changes,
              std::optional<LoadedState>* written) {
    SaveStream stream(path);
    // Asked before TagLib opens the stream, so a file refused here is never parsed for saving.
    if (const QString hazard = taglib_save_hazard(stream, AudioFormat::M4a); !hazard.isEmpty())
        throw AudioFileError(hazard);
    {
        MP4::File f(&stream, false);
        check_opened(f, path, "MP4", true);
        // Must come before the changes are written; the other way round, old texts could overwrite
        // new values.
        restore_mp4_texts(f, read_mp4_texts(f));
        write_m4a_changes(f.tag(), changes);
        if (!f.save())
            throw AudioFileError(QStringLiteral("could not write the tags to %1").arg(path));
    }
    const bool fragmented = is_fragmented_mp4(stream);
    // Refused before the commit, so the file on disk keeps its content.
    if (fragmented && stream.moves_original())
        throw AudioFileError(QString::fromLatin1(FRAGMENTED_MP4_CANNOT_GROW));
    // Room is made only when a new file has to be written anyway. Fragmented files are left out,
    // as making room would move their audio.
    if (needs_new_file(stream) && !fragmented)
        leave_mp4_room(stream);
    commit_checked(stream, AudioFormat::M4a, written);
}

// Returns nullopt when there is no cover and throws when the file cannot be read, so callers can
// tell the two apart. Any format other than Flac is opened as MP4.
std::optional<QByteArray> read_flac_m4a_cover(const QString& path, AudioFile::Format format) {
    if (format == AudioFile::Format::Flac) {
        ReadStream stream(path);
        FLAC::File f(&stream, ID3v2::FrameFactory::instance(), false);
        if (!f.isValid())
            throw std::runtime_error("cannot read the file");
        const List<FLAC::Picture*> pictures = f.pictureList();
        if (pictures.isEmpty())
            return std::nullopt;
        return from_tl(pictures.front()->data());
    }
    ReadStream stream(path);
    MP4::File f(&stream, false);
    if (!f.isValid() || !f.tag())
        throw std::runtime_error("cannot read the file");
    const MP4::ItemMap& items = f.tag()->itemMap();
    auto covr = items.find("covr");
    if (covr == items.end())
        return std::nullopt;
    const MP4::CoverArtList art = covr->second.toCoverArtList();
    if (art.isEmpty())
        return std::nullopt;
    return from_tl(art.front().data());
}
