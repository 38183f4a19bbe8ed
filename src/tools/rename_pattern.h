#pragma once

#include <QString>

#include <functional>
#include <vector>

// New file names made from tags: "{track} - {title}" and the like.

struct PresetPattern {
    QString pattern;
    QString label; // the button's text
};
// The five patterns both name tools offer as buttons, in button order.
const std::vector<PresetPattern>& PRESET_PATTERNS();

// The most characters (code points) a generated name may have, extension and dot included.
constexpr int MAX_FILENAME_LENGTH = 255;

// What one name may hold on the file system at hand, on top of the character count: Linux
// counts the bytes of the UTF-8 form, Windows the UTF-16 units.
enum class NameLimit { Utf8Bytes, Utf16Units };
NameLimit platform_name_limit();
constexpr int PLATFORM_NAME_UNITS = 255;

// A rename placeholder and the file tag key it reads, in substitution order.
struct RenamePlaceholder {
    QString placeholder; // "{track}"
    QString key;         // "tracknumber"
    bool number;         // goes through number_rule
};
const std::vector<RenamePlaceholder>& RENAME_PLACEHOLDERS();

// The part before the first "/" when it is a number (padded to two digits with `zero_pad`,
// else as stored); otherwise the stored value unchanged.
QString number_rule(const QString& stored, bool zero_pad);

// Each of \ / : * ? " < > | becomes "_", so a name can never reach into another folder; so
// does each control character (U+0000 to U+001F and U+007F).
QString replace_forbidden_chars(QString text);

// Without leading and trailing full stops and spaces (other white space stays).
QString trim_name_ends(const QString& text);

// `text` cut, at a character boundary, so that text + extension holds at most
// MAX_FILENAME_LENGTH code points and fits `limit`; trailing full stops and spaces go again
// after a cut.
QString fit_name_length(const QString& text, const QString& extension, NameLimit limit);

// The new name of a file whose tags `tag` answers (by file tag key), or "" when a placeholder
// the pattern uses has no value. A name that trimming leaves empty becomes "_". `pattern` is
// already trimmed; `extension` is lower case with its dot.
QString generate_filename(const std::function<QString(const QString& key)>& tag,
                          const QString& extension, const QString& pattern, bool zero_pad,
                          NameLimit limit = platform_name_limit());
