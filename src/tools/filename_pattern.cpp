/*
 * Turns a pattern into one anchored regular expression and reads tag values out of file names with
 * it. The pattern is split into literal and placeholder pieces, and each non-wildcard placeholder
 * becomes one capture group, so the order of `names` is also the group order pattern_match relies
 * on. The resulting ValueMap can then go through apply_number_treatment, while the other helpers
 * turn placeholder names into tag keys and headings and cut names down to their stems.
 */
#include "tools/filename_pattern.h"

#include "text/tag_vocabulary.h"

#include <QRegularExpressionMatch>

#include <algorithm>

namespace {

// Limits what one name may cost. PCRE2 gives up on a match past this many backtracking
// steps; a plain "{artist} - {title}" needs a few hundred, while a pattern of many
// adjacent text placeholders could otherwise try billions of splits on one long name.
constexpr const char* MATCH_LIMITS = "(*LIMIT_MATCH=200000)(*LIMIT_DEPTH=20000)";

// The Unicode option lets \w take letters of any script. Braces around anything else, as in "{my
// tag}", do not match and stay literal text.
const QRegularExpression& placeholder_regex() {
    static const QRegularExpression re(QStringLiteral("\\{(\\w+)\\}"),
                                       QRegularExpression::UseUnicodePropertiesOption);
    return re;
}

struct Piece {
    bool placeholder;
    QString text; // the literal text, or the placeholder's name
};

std::vector<Piece> split_pattern(const QString& pattern) {
    std::vector<Piece> pieces;
    int at = 0;
    auto it = placeholder_regex().globalMatch(pattern);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        if (m.capturedStart() > at)
            pieces.push_back({false, pattern.mid(at, m.capturedStart() - at)});
        pieces.push_back({true, m.captured(1)});
        at = m.capturedEnd();
    }
    if (at < pattern.size())
        pieces.push_back({false, pattern.mid(at)});
    return pieces;
}

// Also true when nothing follows at all, which is how a wildcard at the very end of a pattern is
// recognised.
bool only_white_space(const std::vector<Piece>& pieces, size_t from) {
    for (size_t i = from; i < pieces.size(); ++i)
        if (pieces[i].placeholder || !pieces[i].text.trimmed().isEmpty())
            return false;
    return true;
}

bool is_digit_text(const QString& text) {
    if (text.isEmpty())
        return false;
    for (const QChar c : text)
        if (!c.isDigit())
            return false;
    return true;
}

} // namespace

QString _literal_to_regex(const QString& literal) {
    QString out;
    bool in_blank_run = false;
    // Working in code points keeps a surrogate pair together as one \x{...} escape. "a - b"
    // becomes a\s+\x{2d}\s+b.
    const QVector<uint> code_points = literal.toUcs4();
    for (const uint c : code_points) {
        if (c == ' ' || c == '\t') {
            if (!in_blank_run)
                out += QStringLiteral("\\s+");
            in_blank_run = true;
            continue;
        }
        in_blank_run = false;
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')
            out += QChar(c);
        else // by code point, so nothing can be read as syntax
            out += QStringLiteral("\\x{%1}").arg(c, 0, 16);
    }
    return out;
}

FilenamePattern compile_filename_pattern(const QString& pattern) {
    FilenamePattern compiled;
    const std::vector<Piece> pieces = split_pattern(pattern);
    for (const Piece& p : pieces)
        if (p.placeholder && p.text != WILDCARD_NAME)
            compiled.names << p.text;
    if (compiled.names.isEmpty())
        return compiled;
    // Placeholders with the last name match greedily, the others as little as they can: "{artist}
    // - {title}" on "A - B - C" gives "A" and "B - C".
    const QString closing = compiled.names.last();

    // PCRE2 reads the limits only at the very start of an expression. \A and \z demand the whole
    // name; $ would also accept a line break left over at the end.
    QString re = QString::fromLatin1(MATCH_LIMITS) + QStringLiteral("\\A(?:");
    for (size_t i = 0; i < pieces.size(); ++i) {
        // The wildcard gets no capture group, which would shift the numbers of the groups after
        // it, and unlike the named placeholders it may match nothing.
        const Piece& p = pieces[i];
        if (!p.placeholder)
            re += _literal_to_regex(p.text);
        else if (p.text == WILDCARD_NAME)
            re += only_white_space(pieces, i + 1) ? QStringLiteral("[^\\n]*")
                                                  : QStringLiteral("[^\\n]*?");
        else if (p.text == "track" || p.text == "disc")
            re += QStringLiteral("(\\d+)");
        else
            re += p.text == closing ? QStringLiteral("([^\\n]+)") : QStringLiteral("([^\\n]+?)");
    }
    re += QStringLiteral(")\\z");
    compiled.regex = QRegularExpression(re, QRegularExpression::UseUnicodePropertiesOption);
    compiled.regex.optimize();
    return compiled;
}

std::optional<ValueMap> pattern_match(const QString& stem, const FilenamePattern& pattern) {
    if (!pattern.usable() || !pattern.regex.isValid())
        return std::nullopt;
    const QRegularExpressionMatch m = pattern.regex.match(stem);
    if (!m.hasMatch())
        return std::nullopt;
    ValueMap values;
    for (int i = 0; i < pattern.names.size(); ++i) {
        const QString& name = pattern.names[i];
        // Group 0 is the whole match, so name i sits in group i + 1. A group that caught only
        // white space becomes an empty value here.
        const QString value = m.captured(i + 1).trimmed();
        auto known = std::find_if(values.begin(), values.end(),
                                  [&](const auto& pair) { return pair.first == name; });
        if (known == values.end())
            values.emplace_back(name, value);
        else
            known->second = value; // a later occurrence wins, keeping the first one's place
    }
    return values;
}

std::optional<ValueMap> pattern_match(const QString& stem, const QString& pattern) {
    return pattern_match(stem, compile_filename_pattern(pattern));
}

void apply_number_treatment(ValueMap& values, bool zero_pad) {
    for (auto& [name, value] : values) {
        if ((name != "track" && name != "disc") || !is_digit_text(value))
            continue;
        if (zero_pad) {
            if (value.size() < 2)
                value.prepend(QString(2 - value.size(), '0'));
            continue;
        }
        // Digits of any script are rewritten as ASCII while leading zeros are dropped; "000"
        // leaves nothing and so becomes "0".
        QString plain;
        for (const QChar c : value)
            if (!(plain.isEmpty() && c.digitValue() == 0))
                plain += QChar('0' + c.digitValue());
        value = plain.isEmpty() ? QStringLiteral("0") : plain;
    }
}

// A name the vocabulary does not list comes back unchanged as its own key.
QString placeholder_tag_key(const QString& name) {
    for (const TagInfoEntry& tag : TAG_INFO())
        if (!name.isEmpty() && tag.placeholder == name)
            return tag.key;
    return name;
}

QString placeholder_heading(const QString& name) {
    if (name == "track")
        return QStringLiteral("Track#");
    if (name == "disc")
        return QStringLiteral("Disc#");
    // Any non-letter starts a new word, so "album_artist" becomes "Album_Artist".
    QString heading;
    bool after_letter = false;
    for (const QChar c : name) {
        const bool letter = c.isLetter();
        heading += letter ? (after_letter ? c.toLower() : c.toUpper()) : c;
        after_letter = letter;
    }
    return heading;
}

QString name_without_extension(const QString& filename) {
    const int dot = filename.lastIndexOf('.');
    if (dot <= 0)
        return filename;
    // Something other than a full stop must precede the last one: "..mp3" stays whole, while
    // ".a.mp3" gives ".a".
    for (int i = 0; i < dot; ++i)
        if (filename.at(i) != '.')
            return filename.left(dot);
    return filename;
}

bool has_value(const ValueMap& values) {
    for (const auto& pair : values)
        if (!pair.second.isEmpty())
            return true;
    return false;
}
