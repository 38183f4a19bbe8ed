/*
 * Turns the column order and the optional editor height into JSON text and back. The text is built
 * by hand with fixed member order and layout, then handed to replace_file_contents; reading goes
 * through Qt's parser and so does not depend on that layout. A bad height is dropped silently,
 * while a bad order sets the error.
 */
#include "model/settings_json.h"

#include "model/file_replace.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

#include <cerrno>

namespace {

// Works on UTF-16 units. Both halves of a surrogate pair are above 0x20 and pass through
// unchanged, so the pair survives until toUtf8.
QString json_string(const QString& s) {
    QString out = "\"";
    for (const QChar c : s) {
        switch (c.unicode()) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        default:
            if (c.unicode() < 0x20)
                out += QString("\\u%1").arg(c.unicode(), 4, 16, QChar('0'));
            else
                out += c;
        }
    }
    return out + "\"";
}

} // namespace

QByteArray settings_json(const QStringList& tag_order, std::optional<int> tag_editor_height) {
    QString out = "{\n  \"tag_order\": ";
    if (tag_order.isEmpty()) {
        out += "[]";
    } else {
        out += "[\n";
        // JSON allows no comma after the last element, so that one gets just the line break.
        for (int i = 0; i < tag_order.size(); ++i)
            out += "    " + json_string(tag_order[i]) + (i + 1 < tag_order.size() ? ",\n" : "\n");
        out += "  ]";
    }
    if (tag_editor_height)
        out += QString(",\n  \"tag_editor_height\": %1").arg(*tag_editor_height);
    out += "\n}";
    return out.toUtf8();
}

QString write_settings_file(const QString& path, const QStringList& tag_order,
                            std::optional<int> tag_editor_height) {
    const QByteArray bytes = settings_json(tag_order, tag_editor_height);
    // Not through QSaveFile: Qt 5 renames a file over the old one even when its sync failed.
    return replace_file_contents(path, bytes);
}

SettingsRead parse_settings(const QByteArray& bytes) {
    SettingsRead result;
    QJsonParseError err;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &err);
    if (err.error != QJsonParseError::NoError) {
        result.error = QString("%1 at offset %2").arg(err.errorString()).arg(err.offset);
        return result;
    }
    if (!doc.isObject()) {
        result.error = "the settings are not a JSON object";
        return result;
    }
    const QJsonObject obj = doc.object();
    const QJsonValue height = obj.value("tag_editor_height");
    // toInt gives 0 for a number with a fraction, so 240.5 fails the comparison and 240 passes.
    // This comes before the order is looked at, so a height is kept even when the order is missing
    // or wrong.
    if (height.isDouble() && height.toDouble() >= 1 && height.toDouble() <= 100000 &&
        height.toDouble() == double(height.toInt()))
        result.tag_editor_height = height.toInt();
    // A missing member leaves tag_order unset, which callers can tell from an empty array.
    if (!obj.contains("tag_order"))
        return result;
    const QJsonValue value = obj.value("tag_order");
    if (!value.isArray()) {
        result.error = "\"tag_order\" is not an array";
        return result;
    }
    // Collected apart from the result, so one bad entry leaves no half-read order behind.
    QStringList order;
    for (const QJsonValue v : value.toArray()) {
        if (!v.isString()) {
            result.error = "\"tag_order\" holds an entry that is not text";
            return result;
        }
        order << v.toString();
    }
    result.tag_order = order;
    return result;
}
