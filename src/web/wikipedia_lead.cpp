/*
 * Finds the artist in the wording of a Wikipedia album article, from an infobox header row or from
 * the lead paragraphs. For a paragraph, artist_from_lead tries the Japanese rules first, which
 * need a topic "は" with a word for a musical work after it, then "is Name's ... album", then
 * "album by Name", and moves to the next paragraph when none settles the matter. Several rules
 * fill lookup tables from the end of the text backwards and then walk forwards, so finding the
 * next stop is a single read. Names from the English lead rules pass through finish_english.
 */
#include "web/wikipedia_lead.h"

#include "web/html_scan.h"

#include <QRegularExpression>

#include <vector>

namespace web {
namespace {

// Makes \b and \s follow Unicode: an accented or Japanese letter touching a role word counts as
// part of the same word, and a no-break space counts as white space.
const QRegularExpression::PatternOptions UNICODE = QRegularExpression::UseUnicodePropertiesOption;

// Compared with the whole candidate, so that "日本の" does not make "日本" the artist, while a longer
// name containing one of these words still passes.
const char* const COUNTRY_WORDS[] = {"日本", "世界", "韓国", "米国", "英国", "中国"};

const char* const ROLE_WORDS_JA[] = {
    "シンガーソングライター", "ミュージシャン", "バンド",     "グループ", "歌手",  "ユニット",
    "アーティスト",           "ギタリスト",     "ピアニスト", "作曲家",   "音楽家"};

bool is_country_word(const QString& text) {
    for (const char* w : COUNTRY_WORDS) {
        if (text == QString::fromUtf8(w))
            return true;
    }
    return false;
}

bool one_of(QChar c, const char16_t* set) {
    for (; *set; ++set) {
        if (c.unicode() == *set)
            return true;
    }
    return false;
}

// next[i]: the first index >= i whose character is in `set`, or n.
std::vector<int> next_of(const QString& s, const char16_t* set) {
    const int n = s.size();
    // The slots past the end hold n, so a caller may look up next[p + 2] near the end of the text
    // without a bounds check.
    std::vector<int> next(n + 2, n);
    for (int i = n - 1; i >= 0; --i)
        next[i] = one_of(s.at(i), set) ? i : next[i + 1];
    return next;
}

// Deletes trailing ordinal words: "3作目", "2枚目", "3rd".
QString drop_ordinal_suffix(QString s) {
    auto drop_from_first_digit = [&s](int run_end) {
        // [run_start, run_end) is the run of word characters before the suffix; the deletion
        // starts at its first digit.
        int run_start = run_end;
        while (run_start > 0 && is_word(s.at(run_start - 1)))
            --run_start;
        // The cut is at the first digit of the whole run, not at the last number: "X3作目" becomes
        // "X", and anything between an earlier digit and the suffix goes too.
        for (int i = run_start; i < run_end; ++i) {
            if (is_digit(s.at(i))) {
                s.truncate(i);
                return;
            }
        }
    };
    if (s.endsWith(QChar(0x76EE))) // 目 (作目, 枚目: both are word characters)
        drop_from_first_digit(s.size() - 1);
    if (s.endsWith(QString::fromUtf8("枚目")))
        drop_from_first_digit(s.size() - 2);
    for (const char* suffix : {"st", "nd", "rd", "th"}) {
        if (s.endsWith(QLatin1String(suffix))) {
            int d = s.size() - 2;
            while (d > 0 && is_digit(s.at(d - 1)))
                --d;
            // Digits must stand directly before the suffix: "Foo 3rd" becomes "Foo ", which the
            // caller trims, while "Third" stays whole.
            if (d < s.size() - 2)
                s.truncate(d);
            break;
        }
    }
    return s;
}

// ended is separate from artist because a rule can apply and still give an empty name: in "日本の歌手
// のアルバム" rule c captures only the space before the second "の". artist_from_lead then stops with
// that empty name instead of trying further rules.
struct JapaneseResult {
    bool ended = false;
    QString artist;
};

// Rules a to d on the text after the topic "は".
JapaneseResult japanese_rules(const QString& rest) {
    const int n = rest.size();
    // a: the subject before the first "が".
    for (int i = 0; i < n; ++i) {
        const QChar c = rest.at(i);
        if (one_of(c, u"、，。"))
            break;
        if (c == QChar(0x304C) && i >= 1) { // が
            // Any description in front of the name is dropped at the last "・": "日本の歌手・Xが" gives
            // "X". Without a "・" the whole candidate is the name, unless it is a country word.
            const QString candidate = rest.left(i).trimmed();
            const int dot = candidate.lastIndexOf(QChar(0x30FB)); // ・
            QString artist;
            if (dot >= 0 && dot + 1 < candidate.size())
                artist = candidate.mid(dot + 1).trimmed();
            else if (!is_country_word(candidate))
                artist = candidate;
            if (!artist.isEmpty())
                return {true, artist};
            // Only this first "が" is tried; when no name stands before it, the later rules get
            // their turn.
            break;
        }
    }
    // b: the owner before the first "の".
    const int no = rest.indexOf(QChar(0x306E));
    if (no > 0) {
        QString candidate = rest.left(no).trimmed();
        // A single character or a bare country word is no owner, so "日本の歌手であるXの" gets past this
        // rule and reaches rule c.
        if (candidate.size() >= 2 && !is_country_word(candidate)) {
            int line_end = candidate.indexOf(QLatin1Char('\n'));
            if (line_end < 0)
                line_end = candidate.size();
            const int shita = candidate.lastIndexOf(QString::fromUtf8("した"), line_end - 2);
            if (shita >= 0) {
                // Skips a clause ending in "した" before the name: for "発売したXの" the candidate is
                // "発売したX", shita is 2, cut is 4 and "X" remains. A candidate that ends in "した"
                // becomes empty and leaves the decision to rule c.
                int cut = shita + 2;
                while (cut < candidate.size() && is_space(candidate.at(cut)))
                    ++cut;
                candidate = candidate.mid(cut);
            }
            if (!candidate.isEmpty()) {
                // A candidate that is nothing but an ordinal, as in "3作目のアルバム", becomes empty here
                // and is not mistaken for an owner.
                candidate = drop_ordinal_suffix(candidate).trimmed();
                if (!candidate.isEmpty())
                    return {true, candidate};
            }
        }
    }
    // c: the name after a role word, up to "の" or "が".
    const std::vector<int> next_stop = next_of(rest, u"、，。がの");
    auto run_to_particle = [&](int r, QString* run) {
        if (r >= n)
            return false;
        // The nearest stop character decides: if a comma or full stop comes before "の" or "が", the
        // run is no name and is refused.
        const int e = next_stop[r];
        if (e <= r || e >= n || (rest.at(e) != QChar(0x306E) && rest.at(e) != QChar(0x304C)))
            return false;
        *run = rest.mid(r, e - r);
        return true;
    };
    static const QStringList role_words = [] {
        QStringList words;
        for (const char* w : ROLE_WORDS_JA)
            words.append(QString::fromUtf8(w));
        return words;
    }();
    for (int p = 0; p < n; ++p) {
        for (const QString& word : role_words) {
            if (!QStringRef(&rest, p, qMin(word.size(), n - p)).startsWith(word))
                continue;
            const int after_word = p + word.size();
            const bool dearu = rest.midRef(after_word, 3) == QString::fromUtf8("である");
            // The optional "である" and then the optional separator are first skipped and, if that
            // gives no name, tried again as part of the name. In "日本の歌手であるXのアルバム" the role word
            // ends at 5, "である" moves i to 8, and the run up to "の" at 9 is "X".
            for (int with_dearu = dearu ? 1 : 0; with_dearu >= 0; --with_dearu) {
                const int i = after_word + (with_dearu ? 3 : 0);
                const bool sep = i < n && one_of(rest.at(i), u"・、,");
                for (int with_sep = sep ? 1 : 0; with_sep >= 0; --with_sep) {
                    const int j = i + with_sep;
                    int space_end = j;
                    while (space_end < n && is_space(rest.at(space_end)))
                        ++space_end;
                    QString run;
                    if (run_to_particle(space_end, &run) ||
                        (space_end > j && run_to_particle(space_end - 1, &run)))
                        return {true, run.trimmed()};
                }
            }
        }
    }
    // d: the last name of a "・" list, before "が".
    const std::vector<int> next_excluded = next_of(rest, u"・、，。");
    const std::vector<int> next_ga = next_of(rest, u"が");
    for (int p = 0; p + 2 < n; ++p) {
        if (rest.at(p) != QChar(0x30FB))
            continue;
        // Starting at p + 2 keeps at least one character for the name, and the test below refuses
        // a further "・" or a punctuation mark before "が". In "2020年、A・Bが" rule a stops at "、", and
        // this rule gives "B".
        const int e = next_ga[p + 2];
        if (e < n && e < next_excluded[p + 1])
            return {true, rest.mid(p + 1, e - p - 1).trimmed()};
    }
    return {};
}

QString finish_english(QString artist) {
    // The role word is cut first so that a "the" behind it reaches the start: "rock band the Foos"
    // becomes "the Foos" and then "The Foos".
    artist = capitalise_leading_the(cut_after_role_word(artist));
    while (artist.endsWith(QLatin1Char(';')))
        artist.chop(1);
    return artist;
}

// "X is Name's second album": the owner after "is".
QString possessive_rule(const QString& s) {
    const int n = s.size();
    // Each table gives the first index at or after i where its condition holds, or n when there is
    // none. They are filled from the right because each entry falls back on its right neighbour.
    std::vector<int> next_dot(n + 2, n), next_nl(n + 2, n), next_kw(n + 2, n), next_good(n + 3, n);
    for (int i = n - 1; i >= 0; --i) {
        next_dot[i] = s.at(i) == QLatin1Char('.') ? i : next_dot[i + 1];
        next_nl[i] = s.at(i) == QLatin1Char('\n') ? i : next_nl[i + 1];
        bool kw = false;
        for (const char* w : {"album", "single", "record", "EP"}) {
            const int len = int(qstrlen(w));
            // Only the end of the keyword is checked for a word boundary: "albums" does not count,
            // but "minialbum" does.
            if (i + len <= n &&
                QStringRef(&s, i, len).compare(QLatin1String(w), Qt::CaseInsensitive) == 0 &&
                (i + len == n || !is_word(s.at(i + len)))) {
                kw = true;
                break;
            }
        }
        next_kw[i] = kw ? i : next_kw[i + 1];
    }
    // An "'s" followed by white space and, on the line where that white space ends, a keyword.
    for (int a = n - 1; a >= 0; --a) {
        bool good = false;
        if (a + 2 < n && s.at(a) == QLatin1Char('\'') &&
            s.at(a + 1).toLower() == QLatin1Char('s') && is_space(s.at(a + 2))) {
            int m = a + 2;
            while (m < n && is_space(s.at(m)))
                ++m;
            // When m reaches n both entries are n, so the strict comparison also refuses an "'s"
            // with nothing after it.
            good = next_kw[m] < next_nl[m];
        }
        next_good[a] = good ? a : next_good[a + 1];
    }
    for (int p = 0; p + 2 < n; ++p) {
        if (s.at(p).toLower() != QLatin1Char('i') || s.at(p + 1).toLower() != QLatin1Char('s') ||
            !is_space(s.at(p + 2)))
            continue;
        int c = p + 2;
        while (c < n && is_space(s.at(c)))
            ++c;
        if (c < n) {
            // Starting at c + 1 demands a name of at least one character, and the next_dot test
            // keeps it free of full stops. In "X is Foo's second album" c is 5 and a is 8, which
            // gives "Foo".
            const int a = next_good[c + 1];
            if (a < n && next_dot[c] >= a)
                return s.mid(c, a - c).trimmed();
        }
        // One space given back to the candidate: only an "'s" right after the spaces is new.
        if (c - 1 >= p + 3 && c < n && next_good[c] == c)
            return QString();
    }
    return QString();
}

// "album by Name," ... : the name up to ",", ". ", "released" or the end of the text.
bool by_clause_rule(const QString& s, QString* out) {
    const int n = s.size();
    std::vector<int> next_term(n + 2, n), next_nl(n + 2, n);
    for (int i = n - 1; i >= 0; --i) {
        const QChar c = s.at(i);
        // A full stop ends the name only before white space, so the one inside "A.B" stays.
        // "released" must start a word, as in "album by Foo released in 2005", where the run is
        // "Foo" and a space.
        const bool term =
            c == QLatin1Char(',') ||
            (c == QLatin1Char('.') && i + 1 < n && is_space(s.at(i + 1))) ||
            (s.midRef(i, 8) == QLatin1String("released") && (i == 0 || !is_word(s.at(i - 1))));
        next_term[i] = term ? i : next_term[i + 1];
        next_nl[i] = c == QLatin1Char('\n') ? i : next_nl[i + 1];
    }
    auto run_from = [&](int r, QString* run) {
        if (r >= n)
            return false;
        const int e = next_term[r + 1];
        // A line break before the terminator refuses the run, so a name never spans two lines.
        if (next_nl[r] < e)
            return false;
        *run = s.mid(r, e - r);
        return true;
    };
    for (int k = 0; k < n; ++k) {
        int len = 0;
        for (const char* w : {"album", "single", "record", "EP"}) {
            // Unlike in possessive_rule the case must match here; the white space demanded after
            // the keyword rejects "albums by".
            if (s.midRef(k, int(qstrlen(w))) == QLatin1String(w)) {
                len = int(qstrlen(w));
                break;
            }
        }
        if (!len)
            continue;
        int i = k + len;
        const int ws1 = i;
        while (i < n && is_space(s.at(i)))
            ++i;
        if (i == ws1 || s.midRef(i, 2) != QLatin1String("by"))
            continue;
        const int b = i + 2;
        int c = b;
        while (c < n && is_space(s.at(c)))
            ++c;
        if (c == b)
            continue;
        QString run;
        if (run_from(c, &run) || (c - 1 > b && run_from(c - 1, &run))) {
            run = run.trimmed();
            // A full stop that ends the paragraph has no white space after it and so is no
            // terminator: "album by Foo." captures "Foo." and loses the stop here.
            while (!run.isEmpty() &&
                   (run.endsWith(QLatin1Char('.')) || run.endsWith(QLatin1Char(';'))))
                run.chop(1);
            *out = finish_english(run);
            return true;
        }
    }
    return false;
}

// The topic marker "は" after a closing bracket or white space; sets *rest to the text after
// it. False when there is none.
bool after_topic(const QString& s, QString* rest) {
    for (int k = 1; k < s.size(); ++k) {
        if (s.at(k) != QChar(0x306F)) // は
            continue;
        const QChar before = s.at(k - 1);
        // In "『はな』は、Yの" the "は" after "『" is passed over, and the one after "』" counts and leaves
        // "Yの" as the rest.
        if (!one_of(before, u"」』）)") && !is_space(before))
            continue;
        int j = k + 1;
        if (j < s.size() && s.at(j) == QChar(0x3001)) // 、
            ++j;
        while (j < s.size() && is_space(s.at(j)))
            ++j;
        *rest = s.mid(j);
        return true;
    }
    return false;
}

} // namespace

QString cut_after_role_word(const QString& text) {
    static const QRegularExpression role(
        QStringLiteral("\\b(?:band|group|singer(?:-songwriter)?|artist|duo|trio|musician|rapper|"
                       "guitarist|pianist|vocalist|composer|songwriter)\\s+"),
        UNICODE);
    int cut = -1;
    // The loop keeps the end of the last match. The pattern needs white space after the role word,
    // so "the Foo band" has no match and stays whole.
    QRegularExpressionMatchIterator it = role.globalMatch(text);
    while (it.hasNext())
        cut = it.next().capturedEnd();
    return cut < 0 ? text : text.mid(cut).trimmed();
}

QString capitalise_leading_the(const QString& name) {
    // The length test guards at(3), and the white space test leaves a name such as "theatre"
    // alone.
    if (!name.startsWith(QLatin1String("the")) || name.size() < 4 || !is_space(name.at(3)))
        return name;
    int i = 3;
    while (i < name.size() && is_space(name.at(i)))
        ++i;
    return QStringLiteral("The ") + name.mid(i);
}

QString artist_from_header_row(const QString& row_text, bool* found) {
    static const QRegularExpression by(QStringLiteral("(?:album|single|EP|record)\\s+by\\s+(.+)"),
                                       UNICODE | QRegularExpression::CaseInsensitiveOption);
    *found = false;
    const QRegularExpressionMatch m = by.match(row_text);
    if (m.hasMatch()) {
        *found = true;
        QString artist = m.captured(1).trimmed();
        // "(as Other Name)" at the very end.
        if (artist.endsWith(QLatin1Char(')'))) {
            // White space must follow "(as", so "(assorted)" is not cut. For "Foo (as Bar)" p is
            // 4, steps back over the space to 3, and "Foo" remains.
            for (int p = artist.indexOf(QLatin1String("(as")); p >= 0;
                 p = artist.indexOf(QLatin1String("(as"), p + 1)) {
                if (p + 3 < artist.size() - 1 && is_space(artist.at(p + 3))) {
                    while (p > 0 && is_space(artist.at(p - 1)))
                        --p;
                    artist.truncate(p);
                    break;
                }
            }
        }
        return capitalise_leading_the(artist).trimmed();
    }
    // "Xの...アルバム" / "Xの...シングル": X before the first white space and "の".
    const int n = row_text.size();
    // The parser puts a space in place of each tag, so a linked name arrives as "X の アルバム".
    // Starting at 1 guarantees some text before the white space; here i is 1, j is 2 and "X" is
    // returned.
    for (int i = 1; i < n; ++i) {
        if (!is_space(row_text.at(i)))
            continue;
        int j = i;
        while (j < n && is_space(row_text.at(j)))
            ++j;
        if (j < n && row_text.at(j) == QChar(0x306E)) {
            const QStringRef tail = row_text.midRef(j + 1);
            if (tail.contains(QString::fromUtf8("アルバム")) ||
                tail.contains(QString::fromUtf8("シングル"))) {
                *found = true;
                return row_text.left(i).trimmed();
            }
            return QString(); // a later "の" has even less text after it
        }
        // Resumes after this run of white space, since the loop adds one to i.
        i = j - 1;
    }
    return QString();
}

QString artist_from_lead(const QStringList& paragraph_texts) {
    int seen = 0;
    for (const QString& text : paragraph_texts) {
        if (seen++ >= 5)
            break;
        // A short paragraph is skipped but has already used up one of the five places.
        if (text.size() < 20)
            continue;
        QString rest;
        if (after_topic(text, &rest) && (rest.contains(QString::fromUtf8("アルバム")) ||
                                         rest.contains(QString::fromUtf8("シングル")) ||
                                         rest.contains(QString::fromUtf8("楽曲")) ||
                                         rest.contains(QString::fromUtf8("作品")))) {
            // When no Japanese rule applies, the same paragraph still goes through the English
            // rules below.
            const JapaneseResult ja = japanese_rules(rest);
            if (ja.ended)
                return ja.artist;
        }
        const QString owner = finish_english(possessive_rule(text));
        if (!owner.isEmpty())
            return owner;
        QString by;
        // by_clause_rule can succeed with an empty name, as for "album by .", so the name is
        // tested too before the search ends.
        if (by_clause_rule(text, &by) && !by.isEmpty())
            return by;
    }
    return QString();
}

} // namespace web
