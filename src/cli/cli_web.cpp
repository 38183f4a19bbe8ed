/*
 * Parses a saved web page and prints the album data found in it as one JSON line. The page is read
 * from a file; --address only passes its URL on to web_parse_to_json. Wrong usage is reported as
 * plain text, while a file that cannot be read or parsed gives a JSON object with an "error" key.
 */
#include "cli.h"
#include "cli_options.h"
#include "json_line.h"

#include "web/web_parse_json.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

namespace {

// A key missing from an object reads as undefined, so it becomes null like a real null.
QString json_value(const QJsonValue& v) {
    if (v.isNull() || v.isUndefined())
        return QStringLiteral("null");
    if (v.isString())
        return JsonLine::quote(v.toString());
    if (v.isArray())
        return QString::fromUtf8(QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact));
    // QJsonDocument takes an array or an object at the top, so the value is wrapped in an array
    // and the brackets are cut off: 5 becomes "[5]" and then "5".
    return QString::fromUtf8(QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact))
        .mid(1)
        .chopped(1);
}

} // namespace

int cli_web_parse(const QStringList& arguments) {
    VerbOptions verb;
    verb.usage = "usage: corvanel-cli web-parse [--address URL] FILE";
    verb.valued = QStringList{"--address"};
    VerbArgs given;
    if (!parse_verb_args(arguments, verb, &given))
        return given.refused_status();
    const QStringList& args = given.operands;
    const QString address = given.values.value("--address");
    // The parser has already refused an empty list, so this catches two or more files.
    if (args.size() != 1) {
        cli_err(verb.usage);
        return 1;
    }
    if (name_refused(args.first()))
        return 1;
    QFile file(args.first());
    if (!file.open(QIODevice::ReadOnly)) {
        cli_out(JsonLine()
                    .str("error",
                         QStringLiteral("cannot read %1: %2").arg(args.first(), file.errorString()))
                    .text());
        return 1;
    }
    const QString source = QString::fromUtf8(file.readAll());
    QString error;
    const QJsonObject parsed = web_parse_to_json(source, address, &error);
    // An empty object is the sign of failure, with the reason in error.
    if (parsed.isEmpty()) {
        cli_out(JsonLine().str("error", error).text());
        return 1;
    }
    JsonLine out;
    // The keys are written one by one to fix their order, as QJsonObject sorts its own by name.
    for (const char* key :
         {"parser", "albumartist", "artist", "album", "date", "genre", "composer", "tracks"})
        out.raw(key, json_value(parsed.value(key)));
    cli_out(out.text());
    return 0;
}
