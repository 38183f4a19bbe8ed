#include "web/wikipedia_parser.h"

#include "web/html_scan.h"

namespace web {
namespace {

bool is_japanese(QChar c) {
    const ushort u = c.unicode();
    return (u >= 0x3000 && u <= 0x9FFF) || (u >= 0xF900 && u <= 0xFAFF);
}

bool is_ascii_letter(QChar c) {
    const ushort u = c.unicode();
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z');
}

bool is_printable_ascii(QChar c) {
    return c.unicode() >= 0x20 && c.unicode() <= 0x7E;
}

bool is_japanese_or_space(QChar c) {
    return is_japanese(c) || is_space(c);
}

// The first index i >= 1 where the name splits into a shortest non-empty `head` part, white
// space, and a `tail` part up to the end; -1 when it does not split so.
template <typename Head, typename Tail> int split_point(const QString& name, Head head, Tail tail) {
    const int n = name.size();
    int tail_from = n; // [tail_from, n) is all tail characters
    while (tail_from > 0 && tail(name.at(tail_from - 1)))
        --tail_from;
    int space_end = -1; // end of the white-space run containing i
    for (int i = 1; i < n; ++i) {
        if (!head(name.at(i - 1)))
            return -1;
        if (!is_space(name.at(i)))
            continue;
        if (space_end < i) {
            space_end = i;
            while (space_end < n && is_space(name.at(space_end)))
                ++space_end;
        }
        // The tail starts somewhere in (i, space_end], before the end, and not before tail_from.
        if (qMax(i + 1, tail_from) <= qMin(space_end, n - 1))
            return i;
    }
    return -1;
}

} // namespace

std::pair<QString, QString> _split_artist_name(const QString& name) {
    if (name.isEmpty())
        return {QString(), QString()};
    bool japanese = false;
    bool latin = false;
    for (const QChar c : name) {
        japanese = japanese || is_japanese(c);
        latin = latin || is_ascii_letter(c);
    }
    if (japanese && latin) {
        int i = split_point(name, is_japanese_or_space, is_printable_ascii);
        if (i > 0)
            return {name.mid(i).trimmed(), name.left(i).trimmed()};
        i = split_point(name, is_printable_ascii, is_japanese_or_space);
        if (i > 0)
            return {name.left(i).trimmed(), name.mid(i).trimmed()};
    }
    return {name, name};
}

} // namespace web
