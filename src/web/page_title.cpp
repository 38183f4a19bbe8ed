/*
 * Takes artist, album and year out of short strings by walking them index by index. Helpers return
 * the index just past what they matched, or -1, and callers chain these positions together. The
 * functions that cut a title or site name accept a cut only if the deciding text is not followed
 * by a line break or stands on the last line. They also drop the white space before the cut.
 */
#include "web/page_title.h"

#include "web/html_scan.h"

#include <QStringList>

#include <vector>

namespace web {
namespace {

// 0xFF5C is the full-width bar, 0x2013 and 0x2014 are the en and em dash. No white space is needed
// around a separator, so the hyphen in "x-store" counts too.
bool is_separator(QChar c) {
    const ushort u = c.unicode();
    return u == '|' || u == 0xFF5C || u == '-' || u == 0x2013 || u == 0x2014;
}

int skip_space(const QString& t, int i) {
    while (i < t.size() && is_space(t.at(i)))
        ++i;
    return i;
}

// Walks back over the white space that ends at i, so that a cut at the result leaves no trailing
// blanks.
int space_run_start(const QString& t, int i) {
    while (i > 0 && is_space(t.at(i - 1)))
        --i;
    return i;
}

// Start of "powered", white space, "by" at i (case-insensitive); returns its end or -1.
int powered_by_end(const QString& t, int i) {
    if (t.midRef(i, 7).compare(QLatin1String("powered"), Qt::CaseInsensitive) != 0)
        return -1;
    const int j = skip_space(t, i + 7);
    // j == i + 7 means that nothing separates the two words; "poweredby" is not accepted.
    if (j == i + 7 || t.midRef(j, 2).compare(QLatin1String("by"), Qt::CaseInsensitive) != 0)
        return -1;
    return j + 2;
}

// The end of the text also ends a word. This keeps "shop" from matching in "shopping".
bool ends_word(const QString& t, int end) {
    return end >= t.size() || !is_word(t.at(end));
}

} // namespace

QString drop_site_name(const QString& title, const QString& site_name) {
    const int n = title.size();
    const int len = site_name.size();
    const int last_nl = title.lastIndexOf(QLatin1Char('\n'));
    // One entry more than the title has characters, because e below equals n when a separator is
    // the last character. An empty site name matches at every position.
    std::vector<bool> site_at(n + 1, len == 0);
    if (len > 0) {
        for (int w = title.indexOf(site_name); w >= 0; w = title.indexOf(site_name, w + 1))
            site_at[w] = true;
    }
    for (int d = 0; d < n; ++d) {
        if (!is_separator(title.at(d)))
            continue;
        const int e = skip_space(title, d + 1);
        // In "Album - Live | Site" the dash is passed over because "Live" follows it; the bar
        // matches, and the cut at 12 leaves "Album - Live". The second test rejects a name with a
        // line break after it.
        if (site_at[e] && e + len > last_nl)
            return title.left(space_run_start(title, d));
    }
    return title;
}

QString drop_shop_suffix(const QString& title) {
    const int n = title.size();
    const int last_nl = title.lastIndexOf(QLatin1Char('\n'));
    int last_keyword = -1;
    // Searching backwards for the last keyword is enough: if any keyword stands at or after a
    // separator, the last one does.
    for (int i = n - 1; i >= 0 && last_keyword < 0; --i) {
        const bool shop =
            title.midRef(i, 4).compare(QLatin1String("shop"), Qt::CaseInsensitive) == 0 &&
            ends_word(title, i + 4);
        const bool store =
            title.midRef(i, 5).compare(QLatin1String("store"), Qt::CaseInsensitive) == 0 &&
            ends_word(title, i + 5);
        const int powered = powered_by_end(title, i);
        if (shop || store || (powered > 0 && ends_word(title, powered)))
            last_keyword = i;
    }
    if (last_keyword < 0)
        return title;
    for (int d = 0; d < n; ++d) {
        if (!is_separator(title.at(d)))
            continue;
        const int e = skip_space(title, d + 1);
        // In "Album | Band Store" the bar gives e = 8 and the keyword is at 13, so "Album" is
        // left.
        if (e > last_nl && last_keyword >= e)
            return title.left(space_run_start(title, d)).trimmed();
    }
    return title;
}

bool split_bracketed(const QString& text, QString* artist, QString* album) {
    int line_end = text.indexOf(QLatin1Char('\n'));
    if (line_end < 0)
        line_end = text.size();
    // Starting at 1 demands at least one character before the bracket, and only the first line is
    // searched.
    for (int o = 1; o < line_end; ++o) {
        const ushort u = text.at(o).unicode();
        if (u != 0x300C && u != 0x300E && u != '[')
            continue;
        // Starting at o + 2 demands at least one character between the brackets. Any closing kind
        // ends the album, whichever kind opened it.
        for (int c = o + 2; c < line_end; ++c) {
            const ushort v = text.at(c).unicode();
            if (v == 0x300D || v == 0x300F || v == ']') {
                *artist = text.left(o).trimmed();
                *album = text.mid(o + 1, c - o - 1).trimmed();
                return true;
            }
        }
        return false; // a later opening bracket sees no more closing brackets
    }
    return false;
}

QString artist_from_site_name(const QString& site_name) {
    const QString& t = site_name;
    const int n = t.size();
    const int last_nl = t.lastIndexOf(QLatin1Char('\n'));
    static const QStringList words = {QString::fromUtf8("オフィシャル"), QStringLiteral("official"),
                                      QString::fromUtf8("公式"), QStringLiteral("shop"),
                                      QStringLiteral("store")};
    // The leftmost hit decides the cut, and only the last line is searched for one.
    for (int k = last_nl + 1; k < n; ++k) {
        bool hit = false;
        for (const QString& w : words) {
            if (t.midRef(k, w.size()).compare(w, Qt::CaseInsensitive) == 0) {
                hit = true;
                break;
            }
        }
        // Tested at "online" so that the cut falls before it: "Band Online Shop" gives "Band",
        // where "shop" alone would leave "Band Online".
        if (!hit && t.midRef(k, 6).compare(QLatin1String("online"), Qt::CaseInsensitive) == 0) {
            const int s = skip_space(t, k + 6);
            hit = t.midRef(s, 4).compare(QLatin1String("shop"), Qt::CaseInsensitive) == 0;
        }
        if (!hit) {
            const int by = powered_by_end(t, k);
            // Unlike in drop_shop_suffix, "powered by" counts here only when white space and some
            // further text follow it.
            hit = by > 0 && by < n && is_space(t.at(by)) && skip_space(t, by) < n;
        }
        if (hit)
            return t.left(space_run_start(t, k)).trimmed();
    }
    return t.trimmed();
}

QString year_of_first_date(const QString& text) {
    const int n = text.size();
    auto digit_run_end = [&](int i) {
        while (i < n && is_digit(text.at(i)))
            ++i;
        return i;
    };
    // One or two digits at i, not followed by a third; returns the end or -1.
    auto one_or_two = [&](int i) {
        const int e = digit_run_end(i);
        return e > i && e - i <= 2 ? e : -1;
    };
    auto is_at = [&](int i, ushort c) { return i < n && text.at(i).unicode() == c; };
    auto is_date_sep = [&](int i) { return is_at(i, '/') || is_at(i, '-') || is_at(i, '.'); };
    // The whole text is searched for the 年月日 form before the second form is tried, so such a date
    // wins even over an earlier "2019/03/01".
    for (int pass = 0; pass < 2; ++pass) {
        int i = 0;
        while (i < n) {
            if (!is_digit(text.at(i))) {
                ++i;
                continue;
            }
            const int run_start = i;
            const int run_end = digit_run_end(i);
            // The outer scan moves on by whole digit runs, whatever the checks below read ahead,
            // so a failed attempt skips no later year.
            i = run_end;
            // Four digits followed by a non-digit: only the last four of a run can start it.
            if (run_end - run_start < 4)
                continue;
            const int start = run_end - 4;
            int j = run_end;
            bool ok;
            if (pass == 0) {
                // White space is allowed between all parts in this pass, as in "2019 年 3 月 1 日";
                // the other pass allows none.
                j = skip_space(text, j);
                ok = is_at(j, 0x5E74); // 年
                if (ok) {
                    j = one_or_two(skip_space(text, j + 1));
                    ok = j > 0 && is_at(j = skip_space(text, j), 0x6708); // 月
                }
                if (ok) {
                    j = one_or_two(skip_space(text, j + 1));
                    ok = j > 0 && is_at(skip_space(text, j), 0x65E5); // 日
                }
            } else {
                ok = is_date_sep(j);
                if (ok) {
                    j = one_or_two(j + 1);
                    ok = j > 0 && is_date_sep(j);
                }
                // One digit after the second separator is enough. Month and day are checked for
                // digits, not for their range.
                ok = ok && j + 1 < n && is_digit(text.at(j + 1));
            }
            if (ok)
                return text.mid(start, 4);
        }
    }
    return QString();
}

} // namespace web
