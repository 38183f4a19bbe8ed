#pragma once

#include "model/loaded_state.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

// What removing the INFO lists of a file came to. A failure is told apart from "nothing to
// remove", so a caller never reports a file it could not rewrite as done or as clean.
enum class RiffStripResult { Stripped, Unchanged, Failed };

// Chunk layout of a RIFF/WAVE file, read from chunk headers only. The declared RIFF size is
// never trusted (TagLib finds its tag past it too): the walk runs towards the physical end of
// the file, but stops at a chunk whose name is four zero bytes, as in a file allocated ahead
// or an over-4 GiB file whose sizes wrapped. Zeros are no chunk, and walking them eight bytes
// at a time took minutes and gigabytes. What lies from there on is the tail, kept as it is.
struct RiffChunk {
    QByteArray id;          // four bytes, exact case
    quint32 size = 0;       // as declared in the header
    qint64 offset = 0;      // of the chunk header
    qint64 end = 0;         // header + data + pad byte, clipped to the end of the file
    bool info_list = false; // "LIST" whose list type is exactly "INFO"
    bool truncated() const { return end < offset + 8 + size + (size & 1); }
};

struct RiffLayout {
    bool is_wave = false; // "RIFF" .... "WAVE"
    qint64 file_size = 0;
    std::vector<RiffChunk> chunks;
    qint64 tail = -1; // start of the bytes after the walk, kept as they are; -1: none
    bool has_tail() const { return tail >= 0; }
    bool has_info() const;
};

// Throws std::runtime_error when the file cannot be opened or read.
RiffLayout read_riff_layout(const QString& path);

bool is_id3_chunk(const QByteArray& id); // "id3 " or "ID3 "

// Writes the file again with the chunks for which keep(chunk) holds, in order, then
// `append` (a complete chunk, header included) if given, and a fresh RIFF size. Written
// as commit_save writes (file_commit.h): in place when the kept chunks keep their offsets,
// otherwise through a new file, keeping the file's identity and hard links. Throws
// std::runtime_error; the file is untouched then.
// Given `written`, it is set as the check of the new content reads it (save_check.h).
template <typename Keep>
void rewrite_riff(const QString& path, const RiffLayout& layout, Keep keep,
                  const std::optional<QByteArray>& append,
                  std::optional<LoadedState>* written = nullptr);

void rewrite_riff_chunks(const QString& path, const RiffLayout& layout,
                         const std::vector<bool>& keep, const std::optional<QByteArray>& append,
                         std::optional<LoadedState>* written = nullptr);

template <typename Keep>
void rewrite_riff(const QString& path, const RiffLayout& layout, Keep keep,
                  const std::optional<QByteArray>& append, std::optional<LoadedState>* written) {
    std::vector<bool> flags;
    flags.reserve(layout.chunks.size());
    for (const auto& c : layout.chunks)
        flags.push_back(keep(c));
    rewrite_riff_chunks(path, layout, flags, append, written);
}

// A complete RIFF chunk: id, little-endian size, data and a pad byte when the size is odd.
QByteArray make_riff_chunk(const QByteArray& id, const QByteArray& data);

// Puts an ID3v2 tag into a WAV file under the chunk name "id3 ", replacing every ID3 chunk
// and dropping every INFO list in the same write (an empty tag leaves no ID3 chunk). When
// every chunk that goes sits after all the chunks that stay, the tag is written in place at
// the end of the file; a single tag chunk elsewhere is overwritten in place when the new
// tag fits in it (padded to its size). Only otherwise does the audio data move. `written` as
// for rewrite_riff.
void write_wav_id3_chunk(const QString& path, const QByteArray& tag,
                         std::optional<LoadedState>* written = nullptr);
