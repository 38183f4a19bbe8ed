/*
 * Turns one parse of a saved page into JSON: parse_downloaded_page picks the parser and fills the
 * result, whose fields are then copied under fixed keys, with the parser kind written as text.
 */
#include "web/web_parse_json.h"

#include "web/page_choice.h"

#include <QJsonArray>

QJsonObject web_parse_to_json(const QString& source, const QString& address, QString* error) {
    web::ParserKind kind;
    web::ParseResult result;
    QString failure;
    if (!web::parse_downloaded_page(address, source, &kind, &result, &failure)) {
        if (error)
            *error = failure;
        return QJsonObject();
    }
    QJsonArray tracks;
    for (const web::ParsedTrack& t : result.tracks)
        tracks.append(QJsonArray{t.number, t.title});
    QJsonObject out;
    out.insert(QStringLiteral("parser"), kind == web::ParserKind::Wikipedia
                                             ? QStringLiteral("wikipedia")
                                             : QStringLiteral("page"));
    out.insert(QStringLiteral("albumartist"), result.albumartist);
    out.insert(QStringLiteral("artist"), result.artist);
    out.insert(QStringLiteral("album"), result.album);
    out.insert(QStringLiteral("date"), result.date);
    // A genre that is set but empty is written as an empty string and only an unset one as null,
    // so a reader can tell the two apart.
    out.insert(QStringLiteral("genre"),
               result.genre ? QJsonValue(*result.genre) : QJsonValue(QJsonValue::Null));
    out.insert(QStringLiteral("composer"), result.composer);
    out.insert(QStringLiteral("tracks"), tracks);
    return out;
}
