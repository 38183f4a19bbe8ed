/*
 * Turns each member into JSON text and appends it to one growing body: the typed calls encode
 * their value, add() joins it on, and text() supplies the braces, so calls can be chained in
 * output order.
 */
#include "json_line.h"

QString JsonLine::quote(const QString& s) {
    QString out;
    out.reserve(s.size() + 2);
    out += '"';
    for (const QChar c : s) {
        switch (c.unicode()) {
        case '"':
            out += QStringLiteral("\\\"");
            break;
        case '\\':
            out += QStringLiteral("\\\\");
            break;
        case '\n':
            out += QStringLiteral("\\n");
            break;
        case '\r':
            out += QStringLiteral("\\r");
            break;
        case '\t':
            out += QStringLiteral("\\t");
            break;
        default:
            if (c.unicode() < 0x20)
                out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            else
                out += c;
        }
    }
    out += '"';
    return out;
}

// The json argument goes in unescaped, so it must be one complete JSON value; a repeated key is
// written twice.
JsonLine& JsonLine::add(const QString& key, const QString& json) {
    if (!body.isEmpty())
        body += QStringLiteral(", ");
    body += quote(key) + QStringLiteral(": ") + json;
    return *this;
}

JsonLine& JsonLine::str(const QString& key, const QString& value) {
    return add(key, quote(value));
}
JsonLine& JsonLine::null(const QString& key) {
    return add(key, QStringLiteral("null"));
}
JsonLine& JsonLine::boolean(const QString& key, bool value) {
    return add(key, value ? QStringLiteral("true") : QStringLiteral("false"));
}
JsonLine& JsonLine::number(const QString& key, qint64 value) {
    return add(key, QString::number(value));
}
JsonLine& JsonLine::raw(const QString& key, const QString& json) {
    return add(key, json);
}
