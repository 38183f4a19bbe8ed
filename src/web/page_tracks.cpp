/*
 * Finds a page's track list in two independent ways, from numbered lines of the plain text and
 * from ordered lists in the source. Each way yields candidate lists of number and title, and the
 * longest candidate is returned. Numbers read from text lines are checked for a consecutive run
 * first; list entries are numbered by their place and need no such check.
 */
#include "web/page_parser.h"

#include "web/html_scan.h"
#include "web/html_text.h"

#include <QRegularExpression>
#include <QVector>

namespace web {
namespace {

const QRegularExpression& line_form(int i) {
    // Shop pages, Japanese ones above all, number their lines with full-width digits and
    // space them with U+3000: \d and \s must be the Unicode classes.
    constexpr auto unicode = QRegularExpression::UseUnicodePropertiesOption;
    // Compiled once, on the first call. The order matters because numbered_lines stops at the
    // first form that matches, and its loop limit of 7 must equal the number of forms. They
    // accept, in turn, "1. Song", "1) Song", "1 - Song", "1" and "Song" two or more spaces apart,
    // "#1 Song", "Track 1 Song" and "M1 Song" or "M-1 Song".
    static const QRegularExpression forms[] = {
        QRegularExpression(QStringLiteral("^(\\d{1,3})\\s*\\.\\s*(.+)$"), unicode),
        QRegularExpression(QStringLiteral("^(\\d{1,3})\\s*[)）]\\s*(.+)$"), unicode),
        QRegularExpression(QStringLiteral("^(\\d{1,3})\\s*[-–—]\\s+(.+)$"), unicode),
        QRegularExpression(QStringLiteral("^(\\d{1,3})\\s{2,}(.+)$"), unicode),
        QRegularExpression(QStringLiteral("^#\\s*(\\d{1,3})\\s+(.+)$"), unicode),
        QRegularExpression(QStringLiteral("^[Tt]rack\\s*(\\d{1,3})\\s+(.+)$"), unicode),
        QRegularExpression(QStringLiteral("^[Mm]-?(\\d{1,3})\\s+(.+)$"), unicode),
    };
    return forms[i];
}

// A price or a bare number: only digits, currency signs, "," "." and white space.
bool looks_like_price(const QString& title) {
    // Needed because "1.500" fits the first line form as number 1 with title "500". An empty title
    // would pass as well, so the caller tests for that first.
    for (const QChar c : title) {
        const ushort u = c.unicode();
        if (!is_digit(c) && !is_space(c) && u != 0xA5 && u != '$' && u != 0x20AC && u != 0xA3 &&
            u != ',' && u != '.')
            return false;
    }
    return true;
}

// Stops lines such as "3. 2019/04/01" from becoming tracks; a title like "2019 Remix" is kept, as
// no date separator follows the year.
bool starts_with_date(const QString& title) {
    if (title.size() < 5)
        return false;
    for (int i = 0; i < 4; ++i) {
        if (!is_digit(title.at(i)))
            return false;
    }
    const QChar c = title.at(4);
    return c == QLatin1Char('/') || c == QLatin1Char('-') || c == QLatin1Char('.');
}

int number_value(const QString& number) {
    return digits_value(number, 0, number.size());
}

ParsedTracks numbered_lines(const QString& text) {
    ParsedTracks entries;
    const QVector<QStringRef> lines = text.splitRef(QLatin1Char('\n'));
    for (const QStringRef& raw : lines) {
        const QString line = raw.trimmed().toString();
        if (line.isEmpty())
            continue;
        for (int f = 0; f < 7; ++f) {
            const QRegularExpressionMatch m = line_form(f).match(line);
            if (!m.hasMatch())
                continue;
            // Written with ASCII digits whatever digits the page used: players do not read
            // full-width ones in a track number. Only zeros count as 1.
            const int number = number_value(m.captured(1));
            const QString title = m.captured(2).trimmed();
            if (!title.isEmpty() && title.size() <= 200 && !looks_like_price(title) &&
                !starts_with_date(title))
                entries.append({pad_number(number == 0 ? 1 : number), title});
            // The first matching form settles the line, even when its title was rejected; later
            // forms are not tried.
            break;
        }
    }
    return entries;
}

QVector<ParsedTracks> ordered_lists(const QString& source) {
    static const QRegularExpression numbered(QStringLiteral("^\\d{1,3}\\s*[.)）\\-]\\s*(.+)"),
                                             QRegularExpression::UseUnicodePropertiesOption);
    QVector<ParsedTracks> candidates;
    const ElementQuery ol{QStringLiteral("ol"), Qt::CaseInsensitive, true, {}};
    const ElementQuery li{QStringLiteral("li"), Qt::CaseInsensitive, true, {}};
    for (const Element& list : find_elements(source, ol)) {
        // The search is limited to the content of this list, so items elsewhere on the page do not
        // mix in.
        const QVector<Element> items =
            find_elements(source, li, list.content_start, list.content_end);
        if (items.size() < 3)
            continue;
        ParsedTracks entries;
        int position = 0;
        for (const Element& item : items) {
            // Counts every item, also those left out below: if the second of four has no title,
            // the entries are numbered 1, 3 and 4.
            ++position;
            // Trimmed again once decoded: "&#160;" at either end is white space only then.
            QString title =
                decode_html(remove_tags(source.mid(item.content_start,
                                                   item.content_end - item.content_start))
                                .trimmed())
                    .trimmed();
            // A number printed inside the item is removed from the title and not used: "1. Song"
            // becomes "Song", numbered by its position.
            const QRegularExpressionMatch m = numbered.match(title);
            if (m.hasMatch())
                title = m.captured(1).trimmed();
            if (!title.isEmpty() && title.size() <= 200)
                entries.append({pad_number(position), title});
        }
        // Tested again because empty or overlong titles may have reduced the list to fewer than
        // three entries.
        if (entries.size() >= 3)
            candidates.append(entries);
    }
    return candidates;
}

} // namespace

ParsedTracks _validate_track_sequence(const ParsedTracks& entries) {
    if (entries.isEmpty())
        return entries;
    int best_start = 0;
    int best_length = 1;
    int start = 0;
    // Runs one step past the last entry so that the final run is closed by the same code. For 5 1
    // 2 3 9 the run starting at index 1 is closed at i = 4 with length 3, and 1 2 3 is returned.
    for (int i = 1; i <= entries.size(); ++i) {
        if (i < entries.size() &&
            number_value(entries.at(i).number) == number_value(entries.at(i - 1).number) + 1)
            continue;
        // Strictly greater, so the earlier of two equally long runs is kept.
        if (i - start > best_length) {
            best_start = start;
            best_length = i - start;
        }
        start = i;
    }
    if (best_length >= 3 && number_value(entries.at(best_start).number) <= 3)
        return entries.mid(best_start, best_length);
    return entries;
}

ParsedTracks _extract_tracks(const QString& text, const QString& source) {
    QVector<ParsedTracks> candidates;
    const ParsedTracks lines = numbered_lines(text);
    if (!lines.isEmpty())
        candidates.append(_validate_track_sequence(lines));
    if (!source.isEmpty())
        candidates += ordered_lists(source);
    ParsedTracks best;
    for (const ParsedTracks& c : candidates) {
        // Strictly greater here too: on a tie the text lines win over the lists because they were
        // added first.
        if (c.size() > best.size())
            best = c;
    }
    return best;
}

} // namespace web
