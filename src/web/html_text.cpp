/*
 * Turns markup into plain text, copying the stretches between matches into a new string.
 * decode_html hands each "&" to decode_reference_at, which appends the decoded characters and
 * returns the index to go on from, or the same index when nothing was decoded. The tag functions
 * share replace_tags and differ only in the function that finds the end of a tag.
 * reduce_page_to_text chains these steps in a fixed order.
 */
#include "web/html_text.h"

#include "web/html_entities.h"
#include "web/html_scan.h"

namespace web {
namespace {

// HTML5 maps numeric references in 0x80-0x9F as windows-1252 bytes; 0 marks the five
// undefined positions, which stay as they are.
const char16_t WINDOWS_1252_C1[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

void append_code_point(QString& out, char32_t cp) {
    // QString holds UTF-16, so a code point above U+FFFF takes two units: U+1F600 becomes 0xD83D
    // 0xDE00.
    if (cp >= 0x10000) {
        out.append(QChar(QChar::highSurrogate(cp)));
        out.append(QChar(QChar::lowSurrogate(cp)));
    } else {
        out.append(QChar(static_cast<ushort>(cp)));
    }
}

char32_t numeric_reference_value(unsigned long long value, bool overflow) {
    if (overflow || value == 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return 0xFFFD;
    // "&#150;" is 0x96, entry 22 of the table, and gives U+2013. "&#129;" is 0x81, whose entry is
    // 0, so it falls through and stays U+0081.
    if (value >= 0x80 && value <= 0x9F && WINDOWS_1252_C1[value - 0x80])
        return WINDOWS_1252_C1[value - 0x80];
    return static_cast<char32_t>(value);
}

bool is_ascii_alnum(QChar c) {
    // Unlike is_word, this takes ASCII only, so the name in "&amp注" ends before "注" and is still
    // found.
    const ushort u = c.unicode();
    return (u >= '0' && u <= '9') || (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z');
}

int hex_digit(QChar c) {
    const ushort u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

// Decodes the reference starting at text[amp] == '&'. Appends its characters and returns the
// index after it, or returns amp when there is no reference there.
int decode_reference_at(const QString& text, int amp, QString& out) {
    const int n = text.size();
    int i = amp + 1;
    if (i < n && text.at(i) == QLatin1Char('#')) {
        ++i;
        const bool hex =
            i < n && (text.at(i) == QLatin1Char('x') || text.at(i) == QLatin1Char('X'));
        if (hex)
            ++i;
        const int digits = i;
        unsigned long long value = 0;
        bool overflow = false;
        while (i < n) {
            const int d = hex ? hex_digit(text.at(i))
                              : (text.at(i).unicode() >= '0' && text.at(i).unicode() <= '9'
                                     ? text.at(i).unicode() - '0'
                                     : -1);
            if (d < 0)
                break;
            value = value * (hex ? 16 : 10) + static_cast<unsigned>(d);
            // Pinning the value just above the limit keeps the next multiplication from wrapping
            // round to a valid code point. The loop still consumes the remaining digits, so the
            // whole reference becomes a single U+FFFD.
            if (value > 0x10FFFF)
                overflow = true, value = 0x110000;
            ++i;
        }
        // "&#;" and "&#x;" have no digits and are left as text.
        if (i == digits)
            return amp;
        if (i < n && text.at(i) == QLatin1Char(';'))
            ++i;
        append_code_point(out, numeric_reference_value(value, overflow));
        return i;
    }
    int end = i;
    // The length limit bounds the lookups tried for one "&", even when a very long run of letters
    // follows it.
    while (end < n && end - i < MAX_HTML_ENTITY_NAME && is_ascii_alnum(text.at(end)))
        ++end;
    if (end == i)
        return amp;
    char32_t first = 0;
    char32_t second = 0;
    // The longest name that the text starts with wins; only the full run can carry ";".
    if (end < n && text.at(end) == QLatin1Char(';') &&
        lookup_html_entity(QStringView(text).mid(i, end - i + 1), &first, &second)) {
        append_code_point(out, first);
        if (second)
            append_code_point(out, second);
        return end + 1;
    }
    // In "&notit;" neither "notit;" nor "notit" nor "noti" is a name, but "not" is: the result is
    // "¬" and decoding goes on at "it;". Lengths stop at 2 because the shortest names, such as
    // "lt", have two letters.
    for (int len = end - i; len >= 2; --len) {
        if (lookup_html_entity(QStringView(text).mid(i, len), &first, &second)) {
            append_code_point(out, first);
            if (second)
                append_code_point(out, second);
            return i + len;
        }
    }
    return amp;
}

} // namespace

QString decode_html(const QString& text) {
    int amp = text.indexOf(QLatin1Char('&'));
    if (amp < 0)
        return text;
    QString out;
    out.reserve(text.size());
    int pos = 0;
    while (amp >= 0) {
        out.append(text.midRef(pos, amp - pos));
        const int next = decode_reference_at(text, amp, out);
        if (next == amp) {
            out.append(QLatin1Char('&'));
            pos = amp + 1;
        } else {
            pos = next;
        }
        // The search goes on in the source, never in the output, so decoded text is not decoded
        // again: "&amp;lt;" gives "&lt;".
        amp = text.indexOf(QLatin1Char('&'), pos);
    }
    out.append(text.midRef(pos));
    return out;
}

namespace {

// Replaces each tag that `tag_end` recognises at a "<" with `replacement`. tag_end(text, lt)
// gives the index just after the tag, -1 when no tag starts there, or -2 when no later "<"
// can start one either, which keeps pages full of stray "<" linear.
template <typename TagEnd>
QString replace_tags(const QString& html, const QString& replacement, TagEnd tag_end) {
    int lt = html.indexOf(QLatin1Char('<'));
    if (lt < 0)
        return html;
    QString out;
    out.reserve(html.size());
    int pos = 0;
    while (lt >= 0) {
        const int end = tag_end(html, lt);
        // Leaving the loop keeps the rest of the page: the append after it copies everything from
        // `pos` on.
        if (end == -2)
            break;
        if (end > 0) {
            out.append(html.midRef(pos, lt - pos));
            out.append(replacement);
            pos = end;
            lt = html.indexOf(QLatin1Char('<'), pos);
        } else {
            // `pos` stays where it is, so this "<" is copied as ordinary text together with the
            // next stretch.
            lt = html.indexOf(QLatin1Char('<'), lt + 1);
        }
    }
    out.append(html.midRef(pos));
    return out;
}

// "<br", optional white space, optional "/", ">" (case-insensitive) at `lt`; returns the
// index after it or -1.
int line_break_tag_end(const QString& text, int lt) {
    const int n = text.size();
    // The length test comes first because the two reads after it need lt + 1 and lt + 2 to exist.
    if (lt + 3 > n || text.at(lt + 1).toLower() != QLatin1Char('b') ||
        text.at(lt + 2).toLower() != QLatin1Char('r'))
        return -1;
    int i = lt + 3;
    while (i < n && is_space(text.at(i)))
        ++i;
    if (i < n && text.at(i) == QLatin1Char('/'))
        ++i;
    return i < n && text.at(i) == QLatin1Char('>') ? i + 1 : -1;
}

// Any tag: "<", at least one character, the next ">".
int any_tag_end(const QString& text, int lt) {
    if (lt + 1 >= text.size() || text.at(lt + 1) == QLatin1Char('>'))
        return -1;
    // If no ">" follows this "<", none follows a later one either, hence -2 instead of -1.
    const int gt = text.indexOf(QLatin1Char('>'), lt + 1);
    return gt < 0 ? -2 : gt + 1;
}

} // namespace

QString remove_tags(const QString& html, const QString& replacement) {
    return replace_tags(html, replacement, any_tag_end);
}

QString replace_line_break_tags(const QString& html, const QString& replacement) {
    return replace_tags(html, replacement, line_break_tag_end);
}

QString reduce_page_to_text(const QString& source) {
    ElementQuery script{QStringLiteral("script"), Qt::CaseInsensitive, true, {}};
    ElementQuery style{QStringLiteral("style"), Qt::CaseInsensitive, true, {}};
    // Scripts and styles must go while their tags still mark them; once the tags were removed,
    // their code would remain as page text.
    QString text = delete_elements(source, script);
    text = delete_elements(text, style);
    // This has to precede remove_tags, which would turn the line breaks into spaces as well.
    text = replace_line_break_tags(text, QStringLiteral("\n"));
    text = remove_tags(text, QStringLiteral(" "));
    // Decoding comes last so that "&lt;b&gt;" ends up as the visible text "<b>" and is not removed
    // as a tag.
    return decode_html(text);
}

QString remove_reference_marks(const QString& text, bool note_marks) {
    const int n = text.size();
    QString out;
    int kept = 0; // text before this index is settled
    int b = text.indexOf(QLatin1Char('['));
    while (b >= 0) {
        int i = b + 1;
        if (note_marks) {
            if (i < n && text.at(i) == QChar(0x6CE8)) // 注
                ++i;
            while (i < n && is_space(text.at(i)))
                ++i;
        }
        const int digits = i;
        while (i < n && is_digit(text.at(i)))
            ++i;
        if (i == digits || i >= n || text.at(i) != QLatin1Char(']')) {
            b = text.indexOf(QLatin1Char('['), b + 1);
            continue;
        }
        int start = b;
        // White space on both sides goes, so "a [1] b" becomes "ab". Stopping at `kept` matters
        // for "[1] [2]": the space between them was already consumed by the first mark, and the
        // length copied below must not become negative.
        while (start > kept && is_space(text.at(start - 1)))
            --start;
        int end = i + 1;
        while (end < n && is_space(text.at(end)))
            ++end;
        out.append(text.midRef(kept, start - kept));
        kept = end;
        b = text.indexOf(QLatin1Char('['), end);
    }
    // Every removed mark sets `kept` to at least 3, so 0 means that none was found, even when the
    // text starts with "[".
    if (kept == 0)
        return text;
    out.append(text.midRef(kept));
    return out;
}

QString collapse_white_space(const QString& text) {
    QString out;
    out.reserve(text.size());
    bool in_space = false;
    for (const QChar c : text) {
        // Line feeds count as white space too, and the ends are not trimmed: "  a \n b" becomes "
        // a b".
        if (is_space(c)) {
            if (!in_space)
                out.append(QLatin1Char(' '));
            in_space = true;
        } else {
            out.append(c);
            in_space = false;
        }
    }
    return out;
}

} // namespace web
