/*
 * Finds pieces of markup by index in the raw page text, without building a tree. The element,
 * class and heading scans all search through the two find_before overloads, which never match past
 * an exclusive end index. scan_elements pairs an opening tag with the next closing tag of its
 * name, and the public finders differ only in the limit they pass to it. delete_elements then
 * copies the text between the elements found.
 */
#include "web/html_scan.h"

#include <QStringList>

namespace web {

int find_before(const QString& text, int to, const QString& needle, int from,
                Qt::CaseSensitivity cs) {
    if (to > text.size())
        to = text.size();
    // The whole needle must fit below `to`: in "abcd" with `to` 3, "cd" from 2 is refused because
    // 2 + 2 > 3. A negative `from` is refused because indexOf would count it from the end.
    if (from < 0 || from + needle.size() > to)
        return -1;
    return int(QStringView(text).left(to).indexOf(QStringView(needle), from, cs));
}

int find_before(const QString& text, int to, QChar needle, int from) {
    if (to > text.size())
        to = text.size();
    if (from < 0 || from >= to)
        return -1;
    return int(QStringView(text).left(to).indexOf(needle, from));
}

namespace {

// The scan behind both finders: elements in order, stopping after `limit` (0: no limit).
QVector<Element> scan_elements(const QString& text, const ElementQuery& query, int from, int to,
                               int limit) {
    QVector<Element> found;
    if (to < 0 || to > text.size())
        to = text.size();
    const QString open = QLatin1Char('<') + query.name;
    const QString close = QLatin1String("</") + query.name + QLatin1Char('>');
    int pos = from;
    while (pos < to && (limit == 0 || found.size() < limit)) {
        const int o = find_before(text, to, open, pos, query.cs);
        if (o < 0)
            break;
        const int attrs = o + open.size();
        int gt;
        if (query.attributes) {
            gt = find_before(text, to, QLatin1Char('>'), attrs);
            // Without a ">" no later opening tag can complete either.
            if (gt < 0)
                break;
            if (query.accept && !query.accept(text, attrs, gt)) {
                // Any opening tag inside this one ends at the same ">" and fails as well.
                pos = gt + 1;
                continue;
            }
        } else {
            // Without attributes the ">" must follow the name directly, so a query for "p" passes
            // over "<pre>" and "<p id=...>" and goes on one character after this "<".
            if (attrs >= to || text.at(attrs) != QLatin1Char('>')) {
                pos = o + 1;
                continue;
            }
            gt = attrs;
        }
        const int c = find_before(text, to, close, gt + 1, query.cs);
        // Without a closing tag no later element can end either.
        if (c < 0)
            break;
        // For "<p>ab</p>" the fields are start 0, attrs_start 2, content_start 3, content_end 5
        // and end 9.
        Element e;
        e.start = o;
        e.attrs_start = attrs;
        e.content_start = gt + 1;
        e.content_end = c;
        e.end = c + close.size();
        found.append(e);
        pos = e.end;
    }
    return found;
}

} // namespace

QVector<Element> find_elements(const QString& text, const ElementQuery& query, int from, int to) {
    return scan_elements(text, query, from, to, 0);
}

bool find_first_element(const QString& text, const ElementQuery& query, Element* out, int from,
                        int to) {
    const QVector<Element> found = scan_elements(text, query, from, to, 1);
    if (found.isEmpty())
        return false;
    *out = found.first();
    return true;
}

QString delete_elements(const QString& text, const ElementQuery& query) {
    const QVector<Element> elements = find_elements(text, query);
    if (elements.isEmpty())
        return text;
    QString out;
    out.reserve(text.size());
    int pos = 0;
    // Elements come in text order without overlap, so `pos` only moves forward and each kept
    // stretch is copied once: "a<p>b</p>c" gives "ac".
    for (const Element& e : elements) {
        out.append(text.midRef(pos, e.start - pos));
        pos = e.end;
    }
    out.append(text.midRef(pos));
    return out;
}

bool class_attribute_contains(const QString& text, int from, int to, const QString& word) {
    static const QString key = QStringLiteral("class=\"");
    int pos = from;
    while (pos < to) {
        const int k = find_before(text, to, key, pos, Qt::CaseInsensitive);
        if (k < 0)
            return false;
        const int value = k + key.size();
        int q = find_before(text, to, QLatin1Char('"'), value);
        // scan_elements ends an opening tag at its first ">", even one inside a quoted value, so
        // the closing quote can be missing; the value then runs to the end of the range.
        if (q < 0)
            q = to;
        if (find_before(text, q, word, value, Qt::CaseInsensitive) >= 0)
            return true;
        // Going on inside the value, not after its quote, also tries a key that starts within it.
        // ElementQuery::accept needs this: a test that fails here must fail for every suffix too.
        pos = value;
    }
    return false;
}

namespace {

// "<h" or "</h" followed by a level digit in [low, high]; returns the level or 0.
int heading_level_at(const QString& text, int digit_pos, int low, int high) {
    if (digit_pos >= text.size())
        return 0;
    // Other characters give a value outside the range, as "r" in "<hr>" gives 66. `low` must be at
    // least 1, since a level of 0 could not be told from a miss.
    const int d = text.at(digit_pos).unicode() - '0';
    return d >= low && d <= high ? d : 0;
}

} // namespace

QStringList heading_contents(const QString& text, int from, int to, int low, int high) {
    QStringList found;
    if (to < 0 || to > text.size())
        to = text.size();
    int pos = from;
    while (pos < to) {
        const int o = find_before(text, to, QStringLiteral("<h"), pos, Qt::CaseInsensitive);
        if (o < 0 || o + 3 > to)
            break;
        if (!heading_level_at(text, o + 2, low, high)) {
            pos = o + 2;
            continue;
        }
        const int gt = find_before(text, to, QLatin1Char('>'), o + 3);
        if (gt < 0)
            break;
        // The next "</hN>" with N in range; without one no later heading can end either.
        int c = gt + 1;
        int close_at = -1;
        // The closing level need not equal the opening one: with levels 2 to 3, "<h2>A</h3>" gives
        // "A", while a "</h4>" is passed over and stays in the content.
        while (true) {
            c = find_before(text, to, QStringLiteral("</h"), c, Qt::CaseInsensitive);
            if (c < 0 || c + 5 > to)
                break;
            if (heading_level_at(text, c + 3, low, high) && text.at(c + 4) == QLatin1Char('>')) {
                close_at = c;
                break;
            }
            c += 3;
        }
        if (close_at < 0)
            break;
        found.append(text.mid(gt + 1, close_at - gt - 1));
        pos = close_at + 5;
    }
    return found;
}

int digits_value(const QString& text, int from, int to) {
    long long value = 0;
    for (int i = from; i < to; ++i) {
        // The cap is applied after each digit, so the product never exceeds 1000000009 however
        // long the run is. digitValue() also reads digits of other scripts but gives -1 for a
        // non-digit, so callers must check the range first.
        value = value * 10 + text.at(i).digitValue();
        if (value > 100000000)
            value = 100000000;
    }
    return static_cast<int>(value);
}

bool is_number_cell(const QString& text, int* value) {
    int end = text.size();
    if (end > 0 && text.at(end - 1) == QLatin1Char('.'))
        --end;
    // A lone "." is left with no digits here and fails like an empty text. "12." gives 12, and
    // "1.5" fails below at its inner dot.
    if (end == 0)
        return false;
    for (int i = 0; i < end; ++i) {
        if (!is_digit(text.at(i)))
            return false;
    }
    *value = digits_value(text, 0, end);
    return true;
}

QString pad_number(int value) {
    return QString::number(value).rightJustified(2, QLatin1Char('0'));
}

} // namespace web
