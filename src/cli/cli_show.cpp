#include "cli.h"
#include "json_line.h"

#include "model/audio_file.h"
#include "model/cover_image.h"
#include "model/diagnostics.h"
#include "model/tag_vocabulary.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QImageReader>

namespace {

QString cover_json(const AudioFile& file) {
    const auto data = file.get_cover_art_data();
    if (!data)
        return QStringLiteral("null");
    QBuffer buffer;
    buffer.setData(*data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QString format = QString::fromLatin1(reader.format()).toUpper();
    const QSize size = reader.size();
    const CoverThumbnail thumb = make_cover_thumbnail(*data);
    JsonLine json;
    json.number("bytes", data->size())
        .str("sha1",
             QString::fromLatin1(QCryptographicHash::hash(*data, QCryptographicHash::Sha1).toHex()))
        .str("format", format.isEmpty() ? QStringLiteral("UNKNOWN") : format);
    if (size.isValid())
        json.number("width", size.width()).number("height", size.height());
    else
        json.null("width").null("height");
    if (!thumb.image.isNull())
        json.number("thumb_width", thumb.image.width())
            .number("thumb_height", thumb.image.height())
            .null("thumb_error");
    else
        json.null("thumb_width").null("thumb_height").str("thumb_error", thumb.error);
    return json.text();
}

} // namespace

int cli_show(const QStringList& args) {
    if (args.isEmpty()) {
        cli_err("usage: corvanel-cli show FILE...");
        return 2;
    }
    set_diagnostic_stream(stderr);
    int status = 0;
    for (const QString& path : args) {
        try {
            AudioFile file(path);
            JsonLine tags;
            for (const auto& entry : TAG_INFO())
                tags.str(entry.key, file.get_tag(entry.key));
            const QMap<QString, QString> info = file.get_file_info();
            JsonLine info_json;
            for (const char* key :
                 {"file_type", "sample_rate", "bit_depth", "codec", "duration", "modified_date"})
                info_json.str(key, info.value(key));
            cli_out(JsonLine()
                        .str("path", path)
                        .boolean("ok", true)
                        .raw("tags", tags.text())
                        .raw("info", info_json.text())
                        .raw("cover", cover_json(file))
                        .boolean("riff_info", file.has_riff_info())
                        .text());
        } catch (const AudioFileError& e) {
            cli_out(JsonLine().str("path", path).boolean("ok", false).str("error", e.text).text());
            status = 1;
        }
    }
    return status;
}
