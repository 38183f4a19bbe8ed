#include "fuzz_checks.h"

#include "model/audio_file.h"
#include "model/riff_info.h"
#include "model/settings_json.h"
#include "text/tag_vocabulary.h"

#include <QFile>
#include <QTemporaryDir>

#include <memory>

namespace fuzz_checks {

QString scratch_path(const QString& name) {
    static QTemporaryDir dir;
    return dir.filePath(name);
}

namespace {

QString write_file(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        return QStringLiteral("cannot write %1: %2").arg(path, f.errorString());
    return QString();
}

QList<QByteArray> chunk_ids(const RiffLayout& layout) {
    QList<QByteArray> ids;
    for (const RiffChunk& c : layout.chunks)
        ids << c.id;
    return ids;
}

// Chunks follow one another from offset 12 without gaps, each inside the file, and a tail
// follows the last of them.
QString layout_problem(const RiffLayout& layout) {
    qint64 at = 12;
    for (const RiffChunk& c : layout.chunks) {
        if (c.offset != at || c.end <= c.offset || c.end > layout.file_size)
            return QStringLiteral("chunk %1 at %2..%3 in a file of %4 bytes")
                .arg(QString::fromLatin1(c.id.toHex()))
                .arg(c.offset)
                .arg(c.end)
                .arg(layout.file_size);
        at = c.end;
    }
    // The walk stops only at the end, at fewer than eight bytes, or at a zero chunk name.
    if (layout.has_tail() && (layout.tail != at || layout.tail >= layout.file_size))
        return QStringLiteral("a tail at %1 after chunks ending at %2").arg(layout.tail).arg(at);
    return QString();
}

} // namespace

QString riff(const QByteArray& input) {
    const QString path = scratch_path(QStringLiteral("input.wav"));
    if (const QString problem = write_file(path, input); !problem.isEmpty())
        return problem;
    try {
        const RiffLayout layout = read_riff_layout(path);
        if (const QString problem = layout_problem(layout); !problem.isEmpty())
            return problem;
        if (!layout.is_wave)
            return QString();

        QList<QByteArray> kept;
        for (const RiffChunk& c : layout.chunks)
            if (!c.info_list)
                kept << c.id;
        rewrite_riff(
            path, layout, [](const RiffChunk& c) { return !c.info_list; }, std::nullopt);
        const RiffLayout stripped = read_riff_layout(path);
        if (!stripped.is_wave || stripped.has_info() || chunk_ids(stripped) != kept)
            return QStringLiteral("the strip left INFO lists or lost other chunks");

        // The tag always ends up as the one ID3 chunk, and the INFO lists stay gone.
        const QByteArray tag = QByteArrayLiteral("ID3\x03\0\0\0\0\0\x05"
                                                 "abcde");
        // Refused (two different ID3 tags, say): the file stays as it was.
        QFile file(path);
        const QByteArray before = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        file.close();
        try {
            write_wav_id3_chunk(path, tag);
        } catch (const std::exception& e) {
            QFile after(path);
            if (!after.open(QIODevice::ReadOnly) || after.readAll() != before)
                return QStringLiteral("a refused ID3 write changed the file: ") +
                       QString::fromUtf8(e.what());
            throw;
        }
        const RiffLayout tagged = read_riff_layout(path);
        if (const QString problem = layout_problem(tagged); !problem.isEmpty())
            return QStringLiteral("after the ID3 write: ") + problem;
        int id3_chunks = 0;
        for (const RiffChunk& c : tagged.chunks)
            id3_chunks += is_id3_chunk(c.id) ? 1 : 0;
        if (!tagged.is_wave || tagged.has_info() || id3_chunks != 1)
            return QStringLiteral("the ID3 write left %1 ID3 chunks").arg(id3_chunks);
    } catch (const std::exception& e) {
        // Every failure must say why; files written just now can always be read.
        if (QString::fromUtf8(e.what()).isEmpty())
            return QStringLiteral("a failure without a reason");
    }
    return QString();
}

QString settings_json(const QByteArray& input) {
    const SettingsRead read = parse_settings(input);
    if (!read.error.isEmpty() || !read.tag_order)
        return QString();
    // The JSON reader lets invalid UTF-8 through as unpaired surrogates, which no UTF-8 file
    // can hold; such a name is no tag the program knows, and is written as "?".
    for (const QString& name : *read.tag_order)
        if (!QStringView(name).isValidUtf16())
            return QString();
    // What the program writes back must read as the same order.
    const SettingsRead again = parse_settings(::settings_json(*read.tag_order));
    if (!again.error.isEmpty() || again.tag_order != read.tag_order)
        return QStringLiteral("the written settings read back differently: %1").arg(again.error);
    return QString();
}

QString audio_file(const QByteArray& input, const QString& extension) {
    const QString path = scratch_path(QStringLiteral("input") + extension);
    if (const QString problem = write_file(path, input); !problem.isEmpty())
        return problem;
    std::unique_ptr<AudioFile> file;
    try {
        file = std::make_unique<AudioFile>(path);
    } catch (const AudioFileError& e) {
        return e.text.isEmpty() ? QStringLiteral("a load failure without a reason") : QString();
    }
    // Everything the window shows of a file.
    for (const QString& key : file_tag_keys())
        file->get_tag(key);
    file->get_file_info();
    file->get_cover_art();
    file->has_riff_info();

    const QString title = QStringLiteral("Fuzz \u00e9t\u00e9 \u96fb");
    file->set_tag(QStringLiteral("title"), title);
    try {
        file->save();
    } catch (const AudioFileError& e) {
        return e.text.isEmpty() ? QStringLiteral("a save failure without a reason") : QString();
    }
    try {
        AudioFile again(path);
        if (again.get_tag(QStringLiteral("title")) != title)
            return QStringLiteral("the saved title reads back as '%1'")
                .arg(again.get_tag(QStringLiteral("title")));
        if (extension == QLatin1String(".wav"))
            again.strip_riff_info();
    } catch (const AudioFileError& e) {
        return QStringLiteral("a file that loaded no longer loads after a save: ") + e.text;
    }
    return QString();
}

} // namespace fuzz_checks
