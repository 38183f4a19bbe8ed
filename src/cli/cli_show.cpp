/*
 * Prints one JSON line per file with its tags, file information and cover figures. Workers of the
 * ParallelLoader build the lines through file_json and cover_json, and the second callback of run
 * prints them, or an error line for a file that did not open. The two sides meet in the lines
 * vector, by argument index.
 */
#include "cli.h"
#include "cli_options.h"
#include "json_line.h"

#include "model/audio_file.h"
#include "model/cover_image.h"
#include "model/diagnostics.h"
#include "model/local_names.h"
#include "model/parallel_loader.h"
#include "text/tag_vocabulary.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QImageReader>

#include <vector>

namespace {

// Format and size come from the image header alone; the pixels are decoded only for the
// thumbnail figures, which plain `show` leaves out because decoding dwarfs reading the file.
QString cover_json(const AudioFile& file, bool thumbnails) {
    // A file without a cover gives a plain null instead of an object.
    const auto data = file.get_cover_art_data();
    if (!data)
        return QStringLiteral("null");
    QBuffer buffer;
    buffer.setData(*data);
    buffer.open(QIODevice::ReadOnly);
    // The reader works on the buffer, so the buffer is declared first and destroyed last.
    QImageReader reader(&buffer);
    const QString format = QString::fromLatin1(reader.format()).toUpper();
    const QSize size = reader.size();
    JsonLine json;
    json.number("bytes", data->size())
        .str("sha1",
             QString::fromLatin1(QCryptographicHash::hash(*data, QCryptographicHash::Sha1).toHex()))
        .str("format", format.isEmpty() ? QStringLiteral("UNKNOWN") : format);
    if (size.isValid())
        json.number("width", size.width()).number("height", size.height());
    else
        json.null("width").null("height");
    // The three thumbnail keys are written in any case, as nulls here, so the object has the same
    // keys with and without --thumbnails.
    if (!thumbnails) {
        json.null("thumb_width").null("thumb_height").null("thumb_error");
        return json.text();
    }
    const CoverThumbnail thumb = make_cover_thumbnail(*data);
    // Either both sizes are set and the error is null, or the sizes are null and the error says
    // why.
    if (!thumb.image.isNull())
        json.number("thumb_width", thumb.image.width())
            .number("thumb_height", thumb.image.height())
            .null("thumb_error");
    else
        json.null("thumb_width").null("thumb_height").str("thumb_error", thumb.error);
    return json.text();
}

// Runs on worker threads for several files at once, so it must not touch shared state that can
// change.
QString file_json(const QString& path, const AudioFile& file, bool thumbnails) {
    JsonLine tags;
    for (const auto& entry : TAG_INFO())
        tags.str(entry.key, file.get_tag(entry.key));
    const QMap<QString, QString> info = file.get_file_info();
    JsonLine info_json;
    // A key the map lacks comes out as an empty string, so the set of keys stays fixed.
    for (const char* key :
         {"file_type", "sample_rate", "bit_depth", "codec", "duration", "modified_date"})
        info_json.str(key, info.value(key));
    // The nested objects are already JSON text; raw puts them in as they are, where str would make
    // them quoted strings.
    return JsonLine()
        .str("path", path)
        .boolean("ok", true)
        .raw("tags", tags.text())
        .raw("info", info_json.text())
        .raw("cover", cover_json(file, thumbnails))
        .boolean("riff_info", file.has_riff_info())
        .text();
}

} // namespace

int cli_show(const QStringList& given) {
    VerbOptions verb;
    verb.usage = "usage: corvanel-cli show [--thumbnails] FILE...";
    verb.flags = QStringList{"--thumbnails"};
    verb.options_anywhere = true;
    VerbArgs parsed;
    // Bad arguments end with 2, which keeps them apart from the 1 of a file that could not be
    // loaded.
    if (!parse_verb_args(given, verb, &parsed))
        return parsed.refused_status(2);
    const QStringList& args = parsed.operands;
    const bool thumbnails = parsed.has("--thumbnails");
    set_diagnostic_stream(stderr);
    // Each line is made on the worker that read the file; they go out in argument order.
    std::vector<QString> lines(size_t(args.size()));
    ParallelLoader::Options options;
    options.hold_open = true; // tags, file information, cover and RIFF INFO from one open
    // Each worker writes only the slot of its own index. The vector has its full size beforehand
    // and must not grow during the run, as that would move the slots under the workers.
    options.on_worker = [&](int index, LoadResult& result) {
        if (result.file)
            lines[size_t(index)] = file_json(result.path, *result.file, thumbnails);
        result.file.reset(); // the line holds all that is wanted of it
    };
    int status = 0;
    ParallelLoader::run(args, options, [&](int index, LoadResult& result) {
        if (result.outcome == LoadResult::Outcome::Opened) {
            cli_out(lines[size_t(index)]);
            // Frees the text once it is printed, so a long list does not hold its finished lines
            // to the end.
            lines[size_t(index)].clear();
            return;
        }
        cli_out(JsonLine()
                    .str("path", shown_path(result.path))
                    .boolean("ok", false)
                    .str("error", result.error)
                    .text());
        status = 1;
    });
    return status;
}
