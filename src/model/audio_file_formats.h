#pragma once

// Per-format halves of AudioFile: what load reads and what save writes. Private to the model.

#include "model/audio_file.h"
#include "model/diagnostics.h"
#include "model/loaded_state.h"

#include <taglib/flacfile.h>
#include <taglib/id3v2tag.h>
// Before mp4file.h, for the reason mp4_text_items.h gives.
#include <taglib/mp4atom.h>
#include <taglib/mp4file.h>
#include <taglib/mpegfile.h>
#include <taglib/tfile.h>
#include <taglib/wavfile.h>

#include <optional>
#include <vector>

struct PendingChanges {
    const std::vector<std::pair<QString, QString>>& tags; // key -> value ("" removes)
    struct Cover {
        std::optional<QByteArray> data; // nullopt removes
        bool jpeg = false;
    };
    std::optional<Cover> cover;
};

// Fills in what load keeps of a cover: its size and fingerprint, not its bytes.
void note_cover(LoadedState& out, const char* data, qint64 size);

// Fills in the stream properties shared by every TagLib properties class that has them.
template <typename Properties> void note_stream(LoadedState& out, const Properties* props) {
    if (!props)
        return;
    out.sample_rate = props->sampleRate();
    out.bits_per_sample = props->bitsPerSample();
    out.length_seconds = props->lengthInMilliseconds() / 1000;
}

// Each throws AudioFileError with a reason (not yet prefixed with "Failed to load ...").
LoadedState load_mp3(const QString& path);
LoadedState load_wav(const QString& path);
LoadedState load_flac(const QString& path);
LoadedState load_m4a(const QString& path);

// What load keeps of a file TagLib has opened with its audio properties (the FLAC one also
// reads the Vorbis comment's bytes from `stream`). They throw AudioFileError where load
// refuses the file; a WAV file must have passed check_riff_wave first. The check of a save's
// new content reads it through these as well.
LoadedState mp3_state(TagLib::MPEG::File& f);
LoadedState wav_state(TagLib::RIFF::WAV::File& f);
LoadedState flac_state(TagLib::FLAC::File& f, TagLib::IOStream& stream);
LoadedState m4a_state(TagLib::MP4::File& f);

// TagLib takes RIFX and RF64 files for WAV files it cannot read; only RIFF/WAVE passes.
// Throws AudioFileError.
void check_riff_wave(TagLib::RIFF::WAV::File& f);

// Each writes the changes or throws. Given `written`, it is set to what load would read from
// the file now, taken from the check of the new content (save_check.h); it stays empty when
// that content does not read the way load reads, and the caller then reads the file again.
void save_mp3(const QString& path, const PendingChanges& changes, int id3v2_version,
              std::optional<LoadedState>* written);
void save_wav(const QString& path, const PendingChanges& changes, int id3v2_version,
              std::optional<LoadedState>* written);
void save_flac(const QString& path, const PendingChanges& changes,
               std::optional<LoadedState>* written);
void save_m4a(const QString& path, const PendingChanges& changes,
              std::optional<LoadedState>* written);

// ID3v2 pieces shared by MP3 and WAV.
const char* id3_frame_id(const QString& key); // nullptr for keys outside the ten
void read_id3_values(const TagLib::ID3v2::Tag& tag, LoadedState& out);
void apply_id3_changes(TagLib::ID3v2::Tag& tag, const PendingChanges& changes);
std::optional<QByteArray> first_apic(const TagLib::ID3v2::Tag& tag);

// Why a file cannot be opened or written, in plain words ("" when nothing is wrong).
QString file_access_problem(const QString& path, bool for_writing);

// Throws AudioFileError naming why TagLib could not open `f` (missing, unreadable, or not a
// valid file of `kind`); for writing, a file TagLib could only open read-only fails too.
void check_opened(const TagLib::File& f, const QString& path, const char* kind, bool for_writing);
// The same for a stream opened to be saved, before anything parses it.
void check_writable(const TagLib::IOStream& s, const QString& path);

// Cover bytes as they are on disk now; throw std::runtime_error when the file cannot be read.
std::optional<QByteArray> read_id3_cover(const QString& path, AudioFile::Format format);
std::optional<QByteArray> read_flac_m4a_cover(const QString& path, AudioFile::Format format);
