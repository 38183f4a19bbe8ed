#pragma once

#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

// Tags read out of file names: "{track} - {title}" matched against "01 - Song".

// Placeholder name -> captured text, in the order the names first occur in the pattern.
using ValueMap = std::vector<std::pair<QString, QString>>;

// The placeholder that stands for text that is skipped.
inline const QString WILDCARD_NAME = QStringLiteral("string");

// The matcher piece of a stretch of literal text: each character matches itself exactly; a
// run of spaces and tabs matches one or more white-space characters of any kind.
QString _literal_to_regex(const QString& literal);

// A pattern turned into its matcher once, to be matched against many names.
struct FilenamePattern {
    QStringList names; // non-wildcard placeholder names in pattern order, repeats kept
    QRegularExpression regex;
    // False when there is nothing to take out of a name: no placeholder but the wildcard.
    bool usable() const { return !names.isEmpty(); }
};

FilenamePattern compile_filename_pattern(const QString& pattern);

// The values a name without its extension yields, each trimmed; none when it does not fit
// the whole pattern, when the matcher cannot be built, or when matching would take
// unreasonably long (the matcher gives up, which counts as no match).
std::optional<ValueMap> pattern_match(const QString& stem, const FilenamePattern& pattern);
std::optional<ValueMap> pattern_match(const QString& stem, const QString& pattern);

// "track" and "disc" values made of digits: padded to two digits with `zero_pad`, else
// written without leading zeros ("007" -> "7"). Other values stay.
void apply_number_treatment(ValueMap& values, bool zero_pad);

// The file tag key a placeholder writes to: "track" -> "tracknumber", "disc" -> "discnumber".
QString placeholder_tag_key(const QString& name);

// The column heading of a placeholder: "Track#", "Disc#", else "Albumartist" style.
QString placeholder_heading(const QString& name);

// The name without its last extension; a name that is only full stops and an extension
// (".mp3") keeps it.
QString name_without_extension(const QString& filename);

// True when some value is not empty: the file has something to write.
bool has_value(const ValueMap& values);
