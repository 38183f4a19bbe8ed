#pragma once

#include <QString>

// Builds one JSON object with members in the order they are added (QJsonObject sorts them).
class JsonLine {
public:
    JsonLine& str(const QString& key, const QString& value);
    JsonLine& null(const QString& key);
    JsonLine& boolean(const QString& key, bool value);
    JsonLine& number(const QString& key, qint64 value);
    JsonLine& raw(const QString& key, const QString& json); // an already-encoded value
    QString text() const { return QStringLiteral("{") + body + QStringLiteral("}"); }

    static QString quote(const QString& s);

private:
    JsonLine& add(const QString& key, const QString& json);
    QString body;
};
