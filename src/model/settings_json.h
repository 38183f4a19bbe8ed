#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// The settings file: a UTF-8 JSON object with the member "tag_order" and, once the user has
// moved the splitter between the table and the tag editor, "tag_editor_height" (a whole
// number of pixels). Every other member is ignored, so a file with the height is still read
// by a program that knows only the order.

// Two-space indentation, one array element per line, non-ASCII left as is, no final newline.
QByteArray settings_json(const QStringList& tag_order,
                         std::optional<int> tag_editor_height = std::nullopt);

struct SettingsRead {
    QString error;                        // non-empty: the file could not be used
    std::optional<QStringList> tag_order; // absent when the member is missing
    // Absent when missing or not a positive whole number: the layout then chooses, and the
    // column order is still taken.
    std::optional<int> tag_editor_height;
};

// Replaces the file at `path` with settings_json(tag_order) in one step: the bytes go to a
// temporary file beside it that takes the old file's place only once complete, so a crash or
// a full disk leaves the previous settings as they were. Returns the reason on failure, else
// an empty text.
QString write_settings_file(const QString& path, const QStringList& tag_order,
                            std::optional<int> tag_editor_height = std::nullopt);

// Other members are ignored. A "tag_order" that is not an array of texts is an error, so a
// hand-edited file cannot leave the table without columns of a known kind.
SettingsRead parse_settings(const QByteArray& bytes);
