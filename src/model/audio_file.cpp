#include "model/audio_file.h"

#include "model/audio_file_formats.h"
#include "model/cover_image.h"
#include "model/diagnostics.h"
#include "model/file_attributes.h"
#include "model/held_read.h"
#include "model/local_names.h"
#include "model/riff_info.h"
#include "model/save_lock.h"
#include "model/text_pool.h"
#include "model/write_journal.h"
#include "text/tag_vocabulary.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {
// Standard output unless a front end says otherwise. Files are read on several threads, so
// the stream is read atomically and each line goes out in one write, never interleaved.
std::atomic<std::FILE*> diagnostic_stream{nullptr};
} // namespace

void set_diagnostic_stream(std::FILE* stream) {
    diagnostic_stream = stream;
}

void print_line(const QString& line) {
    std::FILE* out = diagnostic_stream.load();
    if (!out)
        out = stdout;
    const QByteArray bytes = line.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), out);
    std::fflush(out);
}

namespace {
// Every file of a kind holds the same four characters: one copy serves them all.
QString shared_extension(const QString& lower) {
    if (lower == QLatin1String(".mp3"))
        return QStringLiteral(".mp3");
    if (lower == QLatin1String(".flac"))
        return QStringLiteral(".flac");
    if (lower == QLatin1String(".wav"))
        return QStringLiteral(".wav");
    if (lower == QLatin1String(".m4a"))
        return QStringLiteral(".m4a");
    return lower;
}
} // namespace

QString failure_text(const std::exception& e) {
    if (const auto* af = dynamic_cast<const AudioFileError*>(&e))
        return af->text;
    return QString::fromUtf8(e.what());
}

QString file_access_problem(const QString& path, bool for_writing) {
#ifdef _WIN32
    const QFileInfo fi(path);
    const bool exists = fi.exists();
    const bool is_dir = fi.isDir();
    const bool marked_read_only =
        !(fi.permissions() &
          (QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther));
    const bool allowed = fi.isReadable() && (!for_writing || fi.isWritable());
#else
    // One stat and one access() where QFileInfo asks six questions: each is a round trip on
    // a network share, and every save asks.
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    const bool exists = ::stat(name.constData(), &st) == 0;
    const bool is_dir = exists && S_ISDIR(st.st_mode);
    const bool marked_read_only = !(st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH));
    const bool allowed = exists && ::access(name.constData(), R_OK | (for_writing ? W_OK : 0)) == 0;
    const int refused = errno;
#endif
    if (!exists)
        return QStringLiteral("No such file or directory: '%1'").arg(path);
    if (is_dir)
        return QStringLiteral("Is a directory: '%1'").arg(path);
    // access() lets root through; the mode bits tell the mark.
    if (!allowed || (for_writing && marked_read_only)) {
#ifndef _WIN32
        if (!allowed)
            return write_refusal(path, refused);
#endif
        return QStringLiteral("Permission denied: '%1'").arg(path);
    }
    return QString();
}

namespace {

[[noreturn]] void throw_access_problem(const QString& path, bool for_writing) {
    const QString problem = file_access_problem(path, for_writing);
    throw AudioFileError(problem.isEmpty() ? QStringLiteral("cannot open '%1'").arg(path)
                                           : problem);
}

} // namespace

void check_writable(const TagLib::IOStream& s, const QString& path) {
    if (!s.isOpen() || s.readOnly())
        throw_access_problem(path, true);
}

void check_opened(const TagLib::File& f, const QString& path, const char* kind, bool for_writing) {
    if (!f.isOpen() || (for_writing && f.readOnly()))
        throw_access_problem(path, for_writing);
    if (!f.isValid())
        throw AudioFileError(QStringLiteral("not a valid %1 file").arg(QLatin1String(kind)));
}

namespace {

// What a Vorbis comment allows in a field name: printable ASCII without "=". TagLib would
// drop any other name silently on save.
bool is_vorbis_field_name(const QString& name) {
    if (name.isEmpty())
        return false;
    for (const QChar c : name)
        if (c.unicode() < 0x20 || c.unicode() > 0x7D || c == '=')
            return false;
    return true;
}

bool is_whole_number(const QString& value, long* out) {
    bool ok = false;
    const long n = value.trimmed().toLong(&ok, 10);
    if (ok)
        *out = n;
    return ok;
}

} // namespace

AudioFile::AudioFile(const QString& path) : filepath(path) {
    // Its text would name another file, or none: nothing is read or written through it.
    if (is_refused_path(path))
        throw AudioFileError(QStringLiteral("Failed to load %1: %2")
                                 .arg(QFileInfo(shown_path(path)).fileName(), not_utf8_reason()));
    filename = QFileInfo(path).fileName();
    const int dot = filename.lastIndexOf('.');
    extension = dot >= 0 ? shared_extension(filename.mid(dot).toLower()) : QString();
    load();
}

void AudioFile::share_text(TextPool& pool) {
    for (QString& value : _known)
        pool.share(value);
    pool.share(_comment_fallback);
    pool.share(_info.codec);
    if (_other_values.isEmpty())
        return;
    QHash<QString, QString> shared;
    shared.reserve(_other_values.size());
    for (auto it = _other_values.cbegin(); it != _other_values.cend(); ++it) {
        QString key = it.key();
        QString value = it.value();
        pool.share(key);
        pool.share(value);
        shared.insert(key, value);
    }
    _other_values = std::move(shared);
}

void AudioFile::keep_cover_fingerprint(const QByteArray& fingerprint) {
    _has_cover_fingerprint = fingerprint.size() == int(_cover_fingerprint.size());
    _cover_fingerprint.fill(0);
    if (_has_cover_fingerprint)
        std::memcpy(_cover_fingerprint.data(), fingerprint.constData(), _cover_fingerprint.size());
}

void AudioFile::load() {
    filename = QFileInfo(filepath).fileName();
    try {
        // A save killed half-way is undone before the file is read; when that cannot be
        // done now, the file reads as it is and its next save says why.
        roll_back_interrupted_write(filepath);
        // Asked before the read: a write that lands during it shows as a change later.
        const ReadFile* held = HeldRead::file_for(filepath);
        const FileStamp stamp =
            held && held->is_open() ? held->stamp() : stamp_of(QFile::encodeName(filepath));
        LoadedState state;
        if (extension == ".flac") {
            _format = Format::Flac;
            state = load_flac(filepath);
        } else if (extension == ".wav") {
            _format = Format::Wav;
            state = load_wav(filepath);
        } else if (extension == ".mp3") {
            _format = Format::Mp3;
            state = load_mp3(filepath);
        } else if (extension == ".m4a") {
            _format = Format::M4a;
            state = load_m4a(filepath);
        } else {
            throw AudioFileError(QStringLiteral("Unsupported format: %1").arg(extension));
        }
        take(state);
        _stamp = stamp;
    } catch (const AudioFileError& e) {
        throw AudioFileError(QStringLiteral("Failed to load %1: %2").arg(filename, e.text));
    } catch (const std::exception& e) {
        throw AudioFileError(
            QStringLiteral("Failed to load %1: %2").arg(filename, QString::fromUtf8(e.what())));
    }
}

void AudioFile::take(const LoadedState& state) {
    _known = {};
    _other_values.clear();
    for (auto& [key, value] : state.values)
        store(key, value);
    _other_values.squeeze();
    _comment_fallback = state.comment_fallback;
    _raw_values = state.raw_values;
    _cover_size = state.cover_size;
    keep_cover_fingerprint(state.cover_fingerprint);
    _info = StreamInfo{state.sample_rate, state.bits_per_sample, state.length_seconds, state.codec,
                       true};
    _dirty_keys.clear();
    _cover_change.reset();
    _loaded = true;
}

int AudioFile::known_key_index(const QString& key) {
    // Called for every cell of every refreshed row: compares in place, allocates nothing.
    static_assert(KNOWN_KEYS == TAG_COUNT, "a slot for each of the ten tags");
    static const std::vector<TagInfoEntry>& info = TAG_INFO();
    for (int i = 0; i < KNOWN_KEYS; ++i)
        if (key.size() == info[size_t(i)].key.size() &&
            key.compare(info[size_t(i)].key, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QString AudioFile::lookup(const QString& key) const {
    const int known = known_key_index(key);
    if (known >= 0)
        return _known[size_t(known)];
    return _other_values.value(key);
}

void AudioFile::store(const QString& key, const QString& value) {
    const int known = known_key_index(key);
    if (known >= 0) {
        _known[size_t(known)] = value;
        return;
    }
    if (value.isEmpty())
        _other_values.remove(key);
    else
        _other_values.insert(key, value);
}

QString AudioFile::get_tag(const QString& key) const {
    if (!_loaded)
        return QString();
    const int known = known_key_index(key);
    if (known >= 0)
        return _known[size_t(known)];
    return _format == Format::Flac ? lookup(key.toLower()) : QString();
}

void AudioFile::set_tag(const QString& key, const QString& value) {
    set_tag_as(key, value, false);
}

void AudioFile::set_raw_tag(const QString& key, const QString& value) {
    set_tag_as(key, value, true);
}

QString AudioFile::raw_tag(const QString& key) const {
    const QString k = key.toLower();
    for (const auto& [raw_key, raw] : _raw_values)
        if (raw_key == k)
            return raw;
    return get_tag(k);
}

void AudioFile::keep_raw(const QString& key, const QString& raw) {
    _raw_values.erase(std::remove_if(_raw_values.begin(), _raw_values.end(),
                                     [&](const auto& entry) { return entry.first == key; }),
                      _raw_values.end());
    if (!raw.isEmpty())
        _raw_values.emplace_back(key, raw);
}

bool AudioFile::changed_on_disk() const {
    if (!_loaded)
        return false;
    // A file that is gone is no newer content to read: the save says what became of it.
    const FileStamp now = stamp_of(QFile::encodeName(filepath));
    return now.valid() && now != _stamp;
}

void AudioFile::take_stamp() {
    _stamp = stamp_of(QFile::encodeName(filepath));
}

QString AudioFile::read_problem() const {
    return file_access_problem(filepath, false);
}

void AudioFile::reload_keeping_changes() {
    const std::vector<std::pair<QString, QString>> pending = _dirty_keys;
    const std::optional<CoverChange> cover = _cover_change;
    load();
    // The pending values are in their written form already; raw keeps them as they are.
    for (const auto& [key, value] : pending)
        set_tag_as(key, value, true);
    _cover_change = cover;
}

void AudioFile::set_tag_as(const QString& key, const QString& value, bool raw) {
    if (!_loaded)
        return;
    const QString k = key.toLower();
    if (_format != Format::Flac && !id3_frame_id(k))
        return;
    if (_format == Format::Flac && !is_vorbis_field_name(k)) {
        print_line(
            QStringLiteral("Error setting tag %1: not a valid Vorbis comment field name").arg(key));
        return;
    }
    QString written = value; // what save puts into the file ("" removes)
    QString shown = value;   // what get_tag answers until then
    QString stored_raw;      // raw_tag's answer where it differs from shown
    if (_format == Format::M4a && (k == "tracknumber" || k == "discnumber") && !value.isEmpty()) {
        // Stored as a 16-bit number with a zero total; anything else is ignored quietly.
        // The raw form "n/total" is taken back as it is.
        long n = 0;
        long total = 0;
        const bool pair = raw && value.count('/') == 1;
        if (!is_whole_number(pair ? value.section('/', 0, 0) : value, &n) || n < 0 || n > 65535)
            return;
        if (pair &&
            (!is_whole_number(value.section('/', 1, 1), &total) || total < 0 || total > 65535))
            return;
        written = total ? QStringLiteral("%1/%2").arg(n).arg(total) : QString::number(n);
        shown = n == 0 ? QString() : QString::number(n);
        if (total)
            stored_raw = written;
    } else if (is_id3_format() && k == "comment" && value.isEmpty()) {
        shown = _comment_fallback; // the comment frames of other languages stay
    }
    store(k, shown);
    if (!_raw_values.empty() || !stored_raw.isEmpty())
        keep_raw(k, stored_raw);
    for (auto& [dirty_key, dirty_value] : _dirty_keys)
        if (dirty_key == k) {
            dirty_value = written;
            return;
        }
    _dirty_keys.emplace_back(k, written);
}

void AudioFile::write_changes(int id3v2_version, std::optional<LoadedState>* written) {
    PendingChanges changes{_dirty_keys, std::nullopt};
    if (_cover_change)
        changes.cover = PendingChanges::Cover{_cover_change->data, _cover_change->jpeg};
    // Another program may write the file between this save's read and its commit: the save
    // is made again on that program's content (save_lock.h).
    save_on_fresh_content(filepath, [&] {
        switch (_format) {
        case Format::Mp3:
            save_mp3(filepath, changes, id3v2_version, written);
            break;
        case Format::Wav:
            save_wav(filepath, changes, id3v2_version, written);
            break;
        case Format::Flac:
            save_flac(filepath, changes, written);
            break;
        case Format::M4a:
            save_m4a(filepath, changes, written);
            break;
        }
    });
}

void AudioFile::save(int id3v2_version) {
    save_changes(id3v2_version, nullptr);
}

void AudioFile::save_and_reload(int id3v2_version) {
    if (!_loaded)
        return;
    std::optional<LoadedState> written;
    save_changes(id3v2_version, &written);
    if (written)
        take(*written);
    else
        load();
}

void AudioFile::save_changes(int id3v2_version, std::optional<LoadedState>* written) {
    if (!_loaded)
        return;
    if (id3v2_version != 3 && id3v2_version != 4)
        id3v2_version = 3;
    // A file marked read-only stays untouched even for a user who could override the mark.
    if (const QString problem = file_access_problem(filepath, true); !problem.isEmpty())
        throw AudioFileError(problem);
    try {
        write_changes(id3v2_version, written);
    } catch (const AudioFileError&) {
        throw;
    } catch (const std::exception& e) {
        throw AudioFileError(QString::fromUtf8(e.what()));
    }
    // What is on disk now matches memory: nothing is pending any more.
    _dirty_keys.clear();
    _stamp = stamp_of(QFile::encodeName(filepath));
    if (_cover_change) {
        keep_cover_fingerprint(cover_fingerprint());
        _cover_size = _cover_change->data ? _cover_change->data->size() : -1;
        _cover_change.reset();
    }
}

QMap<QString, QString> AudioFile::get_file_info() const {
    QMap<QString, QString> info;
    for (const char* k : {"sample_rate", "bit_depth", "codec", "duration", "modified_date"})
        info[k] = QStringLiteral("N/A");
    info["file_type"] = extension.mid(1).toUpper();
    const QFileInfo fi(filepath);
    if (!fi.exists()) {
        print_line(QStringLiteral("Error getting file info: No such file or directory: '%1'")
                       .arg(filepath));
        return info;
    }
    info["modified_date"] = fi.lastModified().toLocalTime().toString("yyyy-MM-dd HH:mm:ss");
    if (!_loaded)
        return info;
    info["sample_rate"] = QStringLiteral("%1 Hz").arg(_info.sample_rate);
    if (_info.bits_per_sample > 0)
        info["bit_depth"] = QStringLiteral("%1 bit").arg(_info.bits_per_sample);
    const int s = _info.length_seconds;
    info["duration"] = QStringLiteral("%1:%2").arg(s / 60).arg(s % 60, 2, 10, QLatin1Char('0'));
    info["codec"] = _info.codec;
    return info;
}

bool AudioFile::has_riff_info() const {
    if (extension != ".wav")
        return false;
    try {
        return read_riff_layout(filepath).has_info();
    } catch (const std::exception& e) {
        print_line(QStringLiteral("Error checking RIFF INFO: %1").arg(QString::fromUtf8(e.what())));
        return false;
    }
}

RiffStripResult AudioFile::strip_riff_info(QString* error) {
    if (extension != ".wav")
        return RiffStripResult::Unchanged;
    try {
        const RiffLayout layout = read_riff_layout(filepath);
        if (!layout.is_wave || !layout.has_info())
            return RiffStripResult::Unchanged;
        // The strip may go through a new file renamed over this one, which a read-only mark
        // would not stop.
        if (const QString problem = file_access_problem(filepath, true); !problem.isEmpty())
            throw std::runtime_error(problem.toStdString());
        rewrite_riff(
            filepath, layout, [](const RiffChunk& c) { return !c.info_list; }, std::nullopt);
        return RiffStripResult::Stripped;
    } catch (const std::exception& e) {
        const QString reason = QString::fromUtf8(e.what());
        print_line(QStringLiteral("Error stripping RIFF INFO: %1").arg(reason));
        if (error)
            *error = reason;
        return RiffStripResult::Failed;
    }
}
