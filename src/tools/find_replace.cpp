#include "tools/find_replace.h"

#include <QVector>

namespace {

// The lower-case form of the character that starts at `i` (one or two UTF-16 units), appended
// to `out`; returns the number of units the character takes in the value.
int append_lower(const QString& value, int i, QString& out) {
    const QChar c = value[i];
    if (c.unicode() < 0x80) {
        out += (c >= 'A' && c <= 'Z') ? QChar(c.unicode() + ('a' - 'A')) : c;
        return 1;
    }
    const int units =
        (c.isHighSurrogate() && i + 1 < value.size() && value[i + 1].isLowSurrogate()) ? 2 : 1;
    // QString's lowering applies the full mapping of each character on its own (U+0130
    // becomes two characters), which is the per-character form wanted here.
    out += value.mid(i, units).toLower();
    return units;
}

// The value lower-cased character by character, and for each character boundary of the
// value the matching offset in that lower-cased text.
struct Lowered {
    QString text;
    QVector<int> at;    // at[k]: offset in `text` of the value's k-th boundary
    QVector<int> start; // start[k]: offset in the value of that boundary
};

Lowered lower_by_character(const QString& value) {
    Lowered l;
    l.text.reserve(value.size());
    l.at.reserve(value.size() + 1);
    l.start.reserve(value.size() + 1);
    for (int i = 0; i < value.size();) {
        l.at << l.text.size();
        l.start << i;
        i += append_lower(value, i, l.text);
    }
    l.at << l.text.size();
    l.start << value.size();
    return l;
}

QString replace_ignoring_case(const QString& value, const QString& find,
                              const QString& replacement) {
    QString needle;
    for (int i = 0; i < find.size();)
        i += append_lower(find, i, needle);
    const Lowered hay = lower_by_character(value);
    if (!hay.text.contains(needle))
        return value;

    QString out;
    bool found = false;
    int copied = 0; // value offset up to which `out` holds the value
    const int boundaries = hay.at.size() - 1;
    for (int k = 0; k < boundaries;) {
        const int from = hay.at[k];
        int end = -1;
        if (QStringView(hay.text).mid(from).startsWith(needle)) {
            // The match has to end on a boundary of the value's characters.
            const int to = from + needle.size();
            for (int e = k + 1; e <= boundaries && hay.at[e] <= to; ++e)
                if (hay.at[e] == to) {
                    end = e;
                    break;
                }
        }
        if (end < 0) {
            ++k;
            continue;
        }
        out += QStringView(value).mid(copied, hay.start[k] - copied);
        out += replacement;
        found = true;
        copied = hay.start[end];
        k = end;
    }
    if (!found)
        return value;
    out += QStringView(value).mid(copied);
    return out;
}

} // namespace

QString replace_text(const QString& value, const QString& find, const QString& replacement,
                     bool case_sensitive) {
    if (find.isEmpty() || value.isEmpty())
        return value;
    if (case_sensitive) {
        if (!value.contains(find))
            return value;
        QString out = value;
        return out.replace(find, replacement, Qt::CaseSensitive);
    }
    return replace_ignoring_case(value, find, replacement);
}
