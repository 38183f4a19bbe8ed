#pragma once

#include "model/audio_format.h"
#include "model/file_stamp.h"
#include "model/riff_info.h"

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QMap>
#include <QString>

#include <array>
#include <functional>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

class TextPool;
struct LoadedState;

// Raised by construction, load and save; the text is what the user is shown.
class AudioFileError : public std::runtime_error {
public:
    explicit AudioFileError(const QString& message)
        : std::runtime_error(message.toStdString()), text(message) {}
    QString text;
};

// The reason a failure gives the user: the model's own text, or the library's message.
QString failure_text(const std::exception& e);

// One opened audio file (MP3, WAV, FLAC or M4A) seen through ten lower-case tag keys.
//
// Contract: no file descriptor is held between calls. `load` reads the tags, the stream
// properties and a fingerprint of the cover into memory and closes the file; `set_tag` and
// `set_cover_art_data` change memory only; `save` opens the file, applies exactly the
// changes made since the last load or save, writes with the format's own save call and
// closes it again. Everything the program does not manage (other frames, fields, atoms,
// an ID3v1 tag) is left as it was on disk.
//
// Cover bytes are not kept for every file: they are read from disk when asked, and held
// only while a change made by `set_cover_art_data` is waiting to be saved.
//
// Failures, one rule per kind of operation:
// - Construction, `load` and `save` throw AudioFileError, whose text is the whole message
//   for the user; they print nothing, and the caller decides where the message goes.
// - Everything else returns, and prints its failure as one "Error <doing>: <reason>" line
//   through print_line (diagnostics.h), the model's one channel for such lines: an answer
//   that cannot be had is empty, nullopt or false (`get_cover_art_data`, `get_cover_art`,
//   `has_riff_info`, `get_file_info` with "N/A"); a write answers whether it happened
//   (`add_cover_art`, `remove_cover_art`, `strip_riff_info`, which also hands the reason
//   back); `set_tag` leaves memory as it was for a name no Vorbis comment can carry. Only
//   what the format has no place for is ignored without a line (`set_tag` with a key
//   outside the ten on MP3, WAV and M4A, or a number M4A cannot store).
class AudioFile {
public:
    explicit AudioFile(const QString& path); // throws AudioFileError
    AudioFile(const AudioFile&) = delete;
    AudioFile& operator=(const AudioFile&) = delete;

    QString filepath;
    QString filename;
    QString extension; // lower case, with the dot

    void load(); // throws AudioFileError
    QString get_tag(const QString& key) const;
    void set_tag(const QString& key, const QString& value);
    // The value as it is stored, where that says more than get_tag (an M4A track or disc
    // number with its total, "1/4"); otherwise get_tag. set_raw_tag writes such a form back
    // exactly; elsewhere it is set_tag. Undo goes through these, so it restores what it found.
    QString raw_tag(const QString& key) const;
    void set_raw_tag(const QString& key, const QString& value);

    // Whether the file on disk is no longer the one the last load or save saw: another
    // inode, size, modification or change time. Asks the system once.
    bool changed_on_disk() const;
    // Reads the file again and puts the changes not yet saved back on top, so a save writes
    // them over what another program wrote meanwhile. Throws AudioFileError like load.
    void reload_keeping_changes();
    // Takes the file as it is on disk now for the one the last save wrote, for a save whose
    // bytes reached the file only after it returned (a commit group).
    void take_stamp();
    // Why the file cannot be read now, in the words a failed save would use; "" when it can.
    QString read_problem() const;
    void save(int id3v2_version = 3); // throws AudioFileError
    // `save`, then memory as `load` would read the file now. The save's check has just read
    // the new content, and that reading stands in for a new one; only content that load would
    // read differently (or not at all) is read again from disk. Throws AudioFileError.
    void save_and_reload(int id3v2_version = 3);
    QMap<QString, QString> get_file_info() const;

    // Cover art.
    std::optional<QByteArray> get_cover_art_data() const;
    // The cover thumbnail (see make_cover_thumbnail); a widget shows it through QPixmap.
    std::optional<QImage> get_cover_art() const;
    // Both write at once; false when that failed, and then no cover change is left pending.
    bool add_cover_art(const QString& image_path, int id3v2_version = 3);
    bool remove_cover_art(int id3v2_version = 3);
    void set_cover_art_data(const std::optional<QByteArray>& data);
    // The same with the kind (JPEG or PNG) given, as add_cover_art takes it from the image
    // file's name rather than from the bytes.
    void set_cover_art_data(const QByteArray& data, bool jpeg);

    // Identity of the cover as it stands in memory: equal fingerprints mean equal bytes.
    // Empty when the file has no cover. Worked out while loading, so comparing the covers of
    // thousands of selected files reads nothing from disk.
    QByteArray cover_fingerprint() const;
    bool has_cover() const;

    // RIFF INFO lists of WAV files, worked on byte by byte. A failed strip leaves the file as
    // it was and gives its reason in `error`.
    bool has_riff_info() const;
    RiffStripResult strip_riff_info(QString* error = nullptr);

    // True when set_tag or set_cover_art_data changed something not yet saved.
    bool has_unsaved_changes() const { return !_dirty_keys.empty() || _cover_change.has_value(); }

    using Format = AudioFormat;
    Format format() const { return _format; }

    // Lets the texts this file holds share the data of equal texts in `pool`, so a big list
    // holds each album's repeated tags once. Changes nothing anybody can see.
    void share_text(TextPool& pool);

private:
    struct StreamInfo {
        int sample_rate = 0;
        int bits_per_sample = 0; // 0: not reported
        int length_seconds = 0;
        QString codec;
        bool valid = false;
    };
    struct CoverChange {
        std::optional<QByteArray> data; // nullopt: remove
        bool jpeg = false;              // MIME type and MP4 data type of `data`
    };

    bool is_id3_format() const { return _format == Format::Mp3 || _format == Format::Wav; }
    static constexpr int KNOWN_KEYS = 10;
    static int known_key_index(const QString& key); // -1 for keys outside the ten
    QString lookup(const QString& key) const;       // key in lower case
    void store(const QString& key, const QString& value);
    void set_tag_as(const QString& key, const QString& value, bool raw);
    void keep_raw(const QString& key, const QString& raw);
    void write_changes(int id3v2_version, std::optional<LoadedState>* written);
    void save_changes(int id3v2_version, std::optional<LoadedState>* written);
    void take(const LoadedState& state); // memory as `state` says the file stands
    // Saves the cover change `make` gives at once; when it throws or the save fails, the cover
    // is what it was before and the reason is printed after `failure`.
    bool save_cover_now(const std::function<CoverChange()>& make, int id3v2_version,
                        const QString& failure);

    Format _format = Format::Mp3;
    bool _loaded = false;
    bool _has_cover_fingerprint = false;
    // Values as get_tag answers them (first values): the ten keys in TAG_INFO order, and on
    // FLAC every other Vorbis field by its lower-case name.
    std::array<QString, KNOWN_KEYS> _known;
    // Hashed: a file may carry tens of thousands of fields, and loading stores each one.
    QHash<QString, QString> _other_values;
    // MP3/WAV: the first comment that is not the eng/"" one, shown once that one is removed.
    QString _comment_fallback;
    // raw_tag's answers that differ from get_tag's; empty for nearly every file.
    std::vector<std::pair<QString, QString>> _raw_values;
    // What the last load or save saw on disk.
    FileStamp _stamp;
    // Keys changed since the last load or save, with the value to write ("" removes).
    std::vector<std::pair<QString, QString>> _dirty_keys;
    std::optional<CoverChange> _cover_change;
    qint64 _cover_size = -1; // bytes of the cover at the last load or save; -1: none
    // From the bytes seen by load or save; inline, as a heap block would cost more than it.
    std::array<char, 24> _cover_fingerprint{};
    void keep_cover_fingerprint(const QByteArray& fingerprint);
    StreamInfo _info;
};
