#include "web/title_text.h"

#include "web/html_scan.h"
#include "web/html_text.h"

namespace web {
namespace {

bool is_double_quote(QChar c) {
    return c == QLatin1Char('"');
}

QString strip_double_quotes(const QString& text) {
    int b = 0;
    int e = text.size();
    while (b < e && is_double_quote(text.at(b)))
        ++b;
    while (e > b && is_double_quote(text.at(e - 1)))
        --e;
    return text.mid(b, e - b);
}

int skip_space(const QString& t, int i) {
    while (i < t.size() && is_space(t.at(i)))
        ++i;
    return i;
}

int skip_digits(const QString& t, int i) {
    while (i < t.size() && is_digit(t.at(i)))
        ++i;
    return i;
}

// Optional white space, "-" or "–", optional white space, digits, ":", digits at i.
bool dash_duration_at(const QString& t, int i) {
    i = skip_space(t, i);
    if (i >= t.size() || (t.at(i) != QLatin1Char('-') && t.at(i) != QChar(0x2013)))
        return false;
    i = skip_space(t, i + 1);
    const int d = skip_digits(t, i);
    if (d == i || d >= t.size() || t.at(d) != QLatin1Char(':'))
        return false;
    return skip_digits(t, d + 1) > d + 1;
}

// "Title" (note) - 3:15, with straight or curly quotes; the shortest quoted title wins.
bool quoted_with_duration(const QString& t, QString* title) {
    const int n = t.size();
    if (n < 3 || (t.at(0) != QLatin1Char('"') && t.at(0) != QChar(0x201C)))
        return false;
    int next_close = -2; // cached index of the next ")" (-1: none left)
    int memo_at = -1;    // last position tested by dash_duration_at, and its answer
    bool memo = false;
    auto dash_at = [&](int i) {
        if (i != memo_at) {
            memo_at = i;
            memo = dash_duration_at(t, i);
        }
        return memo;
    };
    for (int q = 2; q < n; ++q) {
        if (t.at(q) != QLatin1Char('"') && t.at(q) != QChar(0x201D))
            continue;
        const int open = skip_space(t, q + 1);
        if (open < n && t.at(open) == QLatin1Char('(')) {
            if (next_close != -1 && next_close <= open)
                next_close = t.indexOf(QLatin1Char(')'), open + 1);
            if (next_close > open && dash_at(next_close + 1)) {
                const QString note = t.mid(open + 1, next_close - open - 1);
                *title = t.mid(1, q - 1).trimmed();
                if (!note.isEmpty())
                    *title += QStringLiteral(" (") + note + QLatin1Char(')');
                return true;
            }
        }
        if (dash_duration_at(t, q + 1)) {
            *title = t.mid(1, q - 1).trimmed();
            return true;
        }
    }
    return false;
}

// White space, a dash, white space, an optional "(", digits, ":" "’" or "'", digits: the
// index where that starts, or -1.
int duration_start(const QString& t) {
    const int n = t.size();
    int i = 0;
    while (i < n) {
        if (!is_space(t.at(i))) {
            ++i;
            continue;
        }
        const int run = i;
        i = skip_space(t, i);
        if (i >= n)
            break;
        const QChar dash = t.at(i);
        if (dash != QLatin1Char('-') && dash != QChar(0x2013) && dash != QChar(0x2014))
            continue;
        int j = i + 1;
        const int after = skip_space(t, j);
        if (after == j)
            continue;
        j = after;
        if (j < n && t.at(j) == QLatin1Char('('))
            ++j;
        const int d = skip_digits(t, j);
        if (d > j && d < n &&
            (t.at(d) == QLatin1Char(':') || t.at(d) == QChar(0x2019) ||
             t.at(d) == QLatin1Char('\'')) &&
            skip_digits(t, d + 1) > d + 1)
            return run;
    }
    return -1;
}

bool only_digits(const QString& t) {
    for (const QChar c : t) {
        if (!is_digit(c))
            return false;
    }
    return !t.isEmpty();
}

} // namespace

QString strip_japanese_brackets(const QString& title) {
    const int n = title.size();
    if (n < 2 || title.contains(QLatin1Char('\n')))
        return title;
    const QChar first = title.at(0);
    const QChar last = title.at(n - 1);
    const bool opens = first == QChar(0x300C) || first == QChar(0x300E); // 「 『
    const bool closes = last == QChar(0x300D) || last == QChar(0x300F);  // 」 』
    return opens && closes ? title.mid(1, n - 2) : title;
}

QString clean_track_title(const QString& cell) {
    // Trimmed here although the cell text was trimmed before decoding: a reference such as
    // "&#160;" next to a quote becomes white space only now, and would hide that quote.
    QString t = strip_japanese_brackets(cell.trimmed());
    const int n = t.size();
    if (n >= 2 && t.at(0) == QLatin1Char('"')) {
        // The closing quote is the last one that is followed by nothing or by a part in
        // parentheses; the quoted text and that part hold no line break.
        const int first_nl = t.indexOf(QLatin1Char('\n'));
        const int last_nl = t.lastIndexOf(QLatin1Char('\n'));
        int close = -1;
        if (t.at(n - 1) == QLatin1Char('"') && first_nl < 0) {
            close = n - 1;
        } else if (t.at(n - 1) == QLatin1Char(')')) {
            int next_solid = n - 1; // nearest non-space index to the right of i
            for (int i = n - 2; i >= 1; --i) {
                if (t.at(i) == QLatin1Char('"') && t.at(next_solid) == QLatin1Char('(') &&
                    next_solid < n - 1 && next_solid > last_nl && (first_nl < 0 || i <= first_nl)) {
                    close = i;
                    break;
                }
                if (!is_space(t.at(i)))
                    next_solid = i;
            }
        }
        if (close > 0)
            t = t.mid(1, close - 1) + t.mid(close + 1);
    }
    return strip_double_quotes(t).trimmed();
}

bool list_item_title(const QString& item_html, QString* title) {
    QString t = collapse_white_space(decode_html(remove_tags(item_html)).trimmed());
    t = remove_reference_marks(t, true).trimmed();
    if (quoted_with_duration(t, title))
        return true;
    const int d = duration_start(t);
    if (d >= 0) {
        *title = strip_japanese_brackets(t.left(d).trimmed());
        return !title->isEmpty();
    }
    if (t.isEmpty())
        return false;
    *title = strip_double_quotes(strip_japanese_brackets(t)).trimmed();
    return !title->isEmpty() && !only_digits(*title);
}

} // namespace web
