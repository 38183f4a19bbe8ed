// MP3 and WAV: both keep their tags in an ID3v2 tag.

#include "model/audio_file_formats.h"
#include "model/cover_image.h"
#include "model/format_limits.h"
#include "model/read_stream.h"
#include "model/riff_info.h"
#include "model/save_check.h"
#include "model/save_lock.h"
#include "model/save_stream.h"
#include "model/tag_room.h"
#include "model/taglib_access.h"

#include <taglib/attachedpictureframe.h>
#include <taglib/commentsframe.h>
#include <taglib/id3v2framefactory.h>
#include <taglib/mpegfile.h>
#include <taglib/textidentificationframe.h>
#include <taglib/wavfile.h>

using namespace TagLib;

namespace {

struct KeyFrame {
    const char* key;
    const char* frame;
};
constexpr KeyFrame ID3_TAG_MAP[] = {
    {"title", "TIT2"},    {"artist", "TPE1"},  {"albumartist", "TPE2"}, {"album", "TALB"},
    {"composer", "TCOM"}, {"date", "TDRC"},    {"tracknumber", "TRCK"}, {"discnumber", "TPOS"},
    {"genre", "TCON"},    {"comment", "COMM"},
};

constexpr const char* FRONT_COVER = "Front Cover";

bool is_main_comment(const ID3v2::CommentsFrame* c) {
    return c && c->language() == "eng" && c->description().isEmpty();
}

QString first_text(const ID3v2::Frame* frame) {
    if (const auto* text = dynamic_cast<const ID3v2::TextIdentificationFrame*>(frame)) {
        const StringList fields = text->fieldList();
        return fields.isEmpty() ? QString() : from_tl(fields.front());
    }
    return from_tl(frame->toString());
}

QString first_comment_text(const ID3v2::CommentsFrame* c) {
    // Several strings in one COMM frame are separated by NUL; the first one counts.
    const QString text = from_tl(c->text());
    const int nul = text.indexOf(QChar(0));
    return nul >= 0 ? text.left(nul) : text;
}

// A frame that already holds exactly the value as its one string is left as it stands. Set
// again, it would be re-encoded (ISO-8859-1 text doubles as UTF-16 in ID3v2.3), and a tag
// grown that way can outgrow its room, so that the whole file, audio and cover, is written
// anew for a value that did not change; a restored backup sets every value it holds.
bool holds_only(const ID3v2::TextIdentificationFrame& frame, const QString& value) {
    const StringList fields = frame.fieldList();
    return fields.size() == 1 && from_tl(fields.front()) == value;
}

void remove_frames(ID3v2::Tag& tag, const char* id) {
    const ID3v2::FrameList frames = tag.frameList(id); // a copy: removal edits the map
    for (ID3v2::Frame* f : frames)
        tag.removeFrame(f, true);
}

void add_picture(ID3v2::Tag& tag, const QByteArray& data, bool jpeg) {
    auto* apic = new ID3v2::AttachedPictureFrame;
    apic->setTextEncoding(String::UTF8);
    apic->setMimeType(cover_mime(jpeg));
    apic->setType(ID3v2::AttachedPictureFrame::FrontCover);
    apic->setDescription(FRONT_COVER);
    apic->setPicture(to_tl_bytes(data));
    tag.addFrame(apic);
}

ID3v2::Version tl_version(int v) {
    return v == 4 ? ID3v2::v4 : ID3v2::v3;
}

// ID3v2.3 has no multi-string text frames: several strings are written as one, joined by "/".
// TXXX keeps its description in the first string and TIPL/TMCL become IPLS, so they stay.
void join_multi_strings_for_v23(ID3v2::Tag& tag) {
    for (ID3v2::Frame* frame : tag.frameList()) {
        auto* text = dynamic_cast<ID3v2::TextIdentificationFrame*>(frame);
        const ByteVector id = frame->frameID();
        if (!text || id == "TXXX" || id == "TIPL" || id == "TMCL")
            continue;
        const StringList fields = text->fieldList();
        if (fields.size() > 1)
            text->setText(fields.toString("/"));
    }
}

void prepare_for_version(ID3v2::Tag& tag, int id3v2_version) {
    if (id3v2_version == 3)
        join_multi_strings_for_v23(tag);
}

// The tag TagLib is about to write must fit its 28-bit size, which TagLib would cut short.
// Rendering it to measure costs a copy of every frame, so that is done only when a generous
// bound says it might not fit: the tag as it was (its text may double on the way to ID3v2.3's
// UTF-16), plus every new value at its widest, plus the new picture.
void check_id3_tag_size(const ID3v2::Tag& tag, int id3v2_version, qint64 old_tag_size,
                        const PendingChanges& changes) {
    qint64 bound = 2 * old_tag_size + (qint64(1) << 20) + 4096; // TagLib pads by 1 MiB at most
    for (const auto& [key, value] : changes.tags)
        bound += ID3V2_FRAME_HEADER + 16 + 3 * qint64(value.size());
    if (changes.cover && changes.cover->data)
        bound +=
            id3_picture_frame_size(changes.cover->data->size(),
                                   qstrlen(cover_mime(changes.cover->jpeg)), qstrlen(FRONT_COVER));
    if (bound > ID3V2_TAG_MAX)
        check_id3_tag_fits(qint64(tag.render(tl_version(id3v2_version)).size()) - 10);
}

LoadedState read_id3_state(ID3v2::Tag* tag) {
    LoadedState out;
    if (tag)
        read_id3_values(*tag, out);
    return out;
}

} // namespace

const char* id3_frame_id(const QString& key) {
    for (const auto& m : ID3_TAG_MAP)
        if (key == QLatin1String(m.key))
            return m.frame;
    return nullptr;
}

void read_id3_values(const ID3v2::Tag& tag, LoadedState& out) {
    const ID3v2::FrameListMap& map = tag.frameListMap();
    for (const auto& m : ID3_TAG_MAP) {
        if (QLatin1String(m.key) == QLatin1String("comment"))
            continue;
        auto it = map.find(m.frame);
        if (it == map.end() || it->second.isEmpty())
            continue;
        const QString value = first_text(it->second.front());
        if (!value.isEmpty())
            out.values.emplace_back(QString::fromLatin1(m.key), value);
    }
    auto comments = map.find("COMM");
    if (comments != map.end()) {
        bool first = true;
        bool fallback_found = false;
        for (ID3v2::Frame* f : comments->second) {
            const auto* c = dynamic_cast<const ID3v2::CommentsFrame*>(f);
            if (!c)
                continue;
            const QString text = first_comment_text(c);
            if (first && !text.isEmpty())
                out.values.emplace_back(QStringLiteral("comment"), text);
            first = false;
            if (!fallback_found && !is_main_comment(c)) {
                out.comment_fallback = text;
                fallback_found = true;
            }
        }
    }
    if (const auto apic = first_apic(tag)) {
        note_cover(out, apic->constData(), apic->size());
    }
}

std::optional<QByteArray> first_apic(const ID3v2::Tag& tag) {
    const ID3v2::FrameListMap& map = tag.frameListMap();
    auto it = map.find("APIC");
    if (it == map.end())
        return std::nullopt;
    for (ID3v2::Frame* f : it->second)
        if (const auto* apic = dynamic_cast<const ID3v2::AttachedPictureFrame*>(f))
            return from_tl(apic->picture());
    return std::nullopt;
}

void apply_id3_changes(ID3v2::Tag& tag, const PendingChanges& changes) {
    if (changes.cover && changes.cover->data)
        check_id3_picture_fits(id3_picture_frame_size(changes.cover->data->size(),
                                                      qstrlen(cover_mime(changes.cover->jpeg)),
                                                      qstrlen(FRONT_COVER)));
    for (const auto& [key, value] : changes.tags) {
        const char* id = id3_frame_id(key);
        if (!id)
            continue;
        if (key == QLatin1String("comment")) {
            const ID3v2::FrameList frames = tag.frameList("COMM");
            ID3v2::CommentsFrame* only = nullptr;
            int main_comments = 0;
            for (ID3v2::Frame* f : frames)
                if (auto* c = dynamic_cast<ID3v2::CommentsFrame*>(f); is_main_comment(c)) {
                    only = c;
                    ++main_comments;
                }
            // Changed where it stands, for the reason given for the text frames below.
            if (main_comments == 1 && !value.isEmpty()) {
                if (from_tl(only->text()) == value)
                    continue; // as for the text frames: see holds_only
                only->setTextEncoding(String::UTF8);
                only->setText(to_tl(value));
                continue;
            }
            for (ID3v2::Frame* f : frames)
                if (is_main_comment(dynamic_cast<ID3v2::CommentsFrame*>(f)))
                    tag.removeFrame(f, true);
            if (!value.isEmpty()) {
                auto* c = new ID3v2::CommentsFrame(String::UTF8);
                c->setLanguage("eng");
                c->setText(to_tl(value));
                tag.addFrame(c);
            }
            continue;
        }
        // A frame set anew goes to the end of the tag, and every frame behind its old place
        // (a cover, say) would be written again; one that is there already is changed where
        // it stands, so the save writes from that frame on, or only that frame.
        const ID3v2::FrameList& present = tag.frameList(id);
        auto* only = present.size() == 1
                         ? dynamic_cast<ID3v2::TextIdentificationFrame*>(present.front())
                         : nullptr;
        if (only && !value.isEmpty()) {
            if (holds_only(*only, value))
                continue;
            only->setTextEncoding(String::UTF8);
            only->setText(to_tl(value));
            continue;
        }
        remove_frames(tag, id);
        if (!value.isEmpty()) {
            auto* f = new ID3v2::TextIdentificationFrame(ByteVector(id), String::UTF8);
            f->setText(to_tl(value));
            tag.addFrame(f);
        }
    }
    if (changes.cover) {
        remove_frames(tag, "APIC");
        if (changes.cover->data)
            add_picture(tag, *changes.cover->data, changes.cover->jpeg);
    }
}

LoadedState load_mp3(const QString& path) {
    ReadStream stream(path);
    MPEG::File f(&stream, ID3v2::FrameFactory::instance(), true, AudioProperties::Average);
    check_opened(f, path, "MP3", false);
    return mp3_state(f);
}

LoadedState mp3_state(MPEG::File& f) {
    const auto* props = f.audioProperties();
    if (!props || props->sampleRate() <= 0)
        throw AudioFileError(QStringLiteral("no MPEG audio frames found; not a valid MP3 file"));
    LoadedState out = read_id3_state(f.hasID3v2Tag() ? f.ID3v2Tag() : nullptr);
    out.sample_rate = props->sampleRate();
    out.length_seconds = props->lengthInMilliseconds() / 1000;
    out.codec = props->bitrate() > 0 ? QStringLiteral("MP3 %1kbps").arg(props->bitrate())
                                     : QStringLiteral("MP3");
    return out;
}

void save_mp3(const QString& path, const PendingChanges& changes, int id3v2_version,
              std::optional<LoadedState>* written) {
    SaveStream stream(path);
    const Id3Head before = read_id3_head(stream);
    {
        MPEG::File f(&stream, ID3v2::FrameFactory::instance(), false);
        check_opened(f, path, "MP3", true);
        apply_id3_changes(*f.ID3v2Tag(true), changes);
        prepare_for_version(*f.ID3v2Tag(), id3v2_version);
        check_id3_tag_size(*f.ID3v2Tag(), id3v2_version, before.size, changes);
        // Only the ID3v2 tag is written: an ID3v1 or APE tag stays as it is.
        if (!f.save(MPEG::File::ID3v2, File::StripNone, tl_version(id3v2_version),
                    File::DoNotDuplicate))
            throw AudioFileError(QStringLiteral("could not write the tag to %1").arg(path));
    }
    keep_id3_room(stream, before);
    commit_checked(stream, AudioFormat::Mp3, written);
}

void check_riff_wave(RIFF::WAV::File& f) {
    f.seek(0);
    const QByteArray head = from_tl(f.readBlock(12));
    if (head.startsWith("RF64") || head.startsWith("RIFX"))
        throw AudioFileError(
            QStringLiteral("%1 files are not supported").arg(QString::fromLatin1(head.left(4))));
    if (head.size() < 12 || !head.startsWith("RIFF") || head.mid(8, 4) != "WAVE")
        throw AudioFileError(QStringLiteral("not a RIFF/WAVE file"));
}

LoadedState load_wav(const QString& path) {
    ReadStream stream(path);
    RIFF::WAV::File f(&stream, true, AudioProperties::Average);
    if (f.isOpen())
        check_riff_wave(f);
    check_opened(f, path, "WAV", false);
    return wav_state(f);
}

LoadedState wav_state(RIFF::WAV::File& f) {
    LoadedState out = read_id3_state(f.hasID3v2Tag() ? f.ID3v2Tag() : nullptr);
    note_stream(out, f.audioProperties());
    out.codec = QStringLiteral("PCM");
    return out;
}

void save_wav(const QString& path, const PendingChanges& changes, int id3v2_version,
              std::optional<LoadedState>* written) {
    // The tag is read here and written by write_wav_id3_chunk: one lock over both.
    const SaveLock lock(path);
    QByteArray rendered;
    {
        // TagLib parses and renders the tag; the chunk itself is written here, under the
        // lower-case name other readers expect, and INFO lists go in the same write. TagLib
        // only reads here, through the windows of the loading stream; whether the file may
        // be written was asked before the save began, and the commit asks the system again.
        ReadStream stream(path);
        RIFF::WAV::File f(&stream, false);
        if (f.isOpen())
            check_riff_wave(f);
        check_opened(f, path, "WAV", false);
        ID3v2::Tag* tag = f.ID3v2Tag();
        apply_id3_changes(*tag, changes);
        prepare_for_version(*tag, id3v2_version);
        if (!tag->isEmpty()) {
            const ByteVector bytes = tag->render(tl_version(id3v2_version));
            check_id3_tag_fits(qint64(bytes.size()) - 10);
            rendered = from_tl(bytes);
        }
    }
    write_wav_id3_chunk(path, rendered, written);
}

std::optional<QByteArray> read_id3_cover(const QString& path, AudioFile::Format format) {
    if (format == AudioFile::Format::Mp3) {
        ReadStream stream(path);
        MPEG::File f(&stream, ID3v2::FrameFactory::instance(), false);
        if (!f.isValid())
            throw std::runtime_error("cannot read the file");
        return f.hasID3v2Tag() ? first_apic(*f.ID3v2Tag()) : std::nullopt;
    }
    ReadStream stream(path);
    RIFF::WAV::File f(&stream, false);
    if (!f.isValid())
        throw std::runtime_error("cannot read the file");
    return f.hasID3v2Tag() ? first_apic(*f.ID3v2Tag()) : std::nullopt;
}
