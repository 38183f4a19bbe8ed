#pragma once

#include <QString>
#include <QVector>

#include <functional>

// Hand-written scanners behind the parsers. Each one walks the text once (or a bounded
// number of times), so pages with megabytes of text or thousands of unclosed tags cost
// linear time, where the equivalent lazy regular expressions would retry from every
// opening tag to the end of the page.
namespace web {

struct Element {
    int start = 0;         // index of "<"
    int attrs_start = 0;   // just after the tag name
    int content_start = 0; // just after the opening tag's ">"
    int content_end = 0;   // index of the closing tag's "<"
    int end = 0;           // just after the closing tag
};

struct ElementQuery {
    QString name;                               // "table", "p", "li" ...
    Qt::CaseSensitivity cs = Qt::CaseSensitive; // for both the opening and the closing tag
    bool attributes = true;                     // false: the opening tag must be exactly "<name>"
    // Optional test on the opening tag's attribute text (between the name and ">"). A test
    // that fails for some attribute text must also fail for every suffix of it.
    std::function<bool(const QString& text, int from, int to)> accept;
};

// Elements from an opening tag ("<", the name, any run without ">", ">") to the next closing
// tag of the same name, left to right without overlap, nesting ignored, within [from, to).
QVector<Element> find_elements(const QString& text, const ElementQuery& query, int from = 0,
                               int to = -1);

// The first such element, or false.
bool find_first_element(const QString& text, const ElementQuery& query, Element* out, int from = 0,
                        int to = -1);

// Deletes every such element from `text`.
QString delete_elements(const QString& text, const ElementQuery& query);

// Whether the attribute text [from, to) holds class="..." whose value contains `word`
// (case-insensitive).
bool class_attribute_contains(const QString& text, int from, int to, const QString& word);

// Headings "<hN ...>" with N in [low, high] up to the next closing tag of any level in that
// range, case-insensitive; returns their contents (raw) in order, within [from, to).
QStringList heading_contents(const QString& text, int from, int to, int low, int high);

// Finds a needle from positions that never decrease, remembering the last hit, so that
// searching for several needles in turn costs linear time in total.
// Searches stay below `to` so that a scan of one table row or one tag never runs on into
// the rest of a long page.
int find_before(const QString& text, int to, const QString& needle, int from,
                Qt::CaseSensitivity cs = Qt::CaseSensitive);
int find_before(const QString& text, int to, QChar needle, int from);

class NextFinder {
public:
    NextFinder(const QString& text, const QString& needle, int to = -1,
               Qt::CaseSensitivity cs = Qt::CaseSensitive)
        : _text(text), _needle(needle), _to(to < 0 ? text.size() : to), _cs(cs) {}
    int from(int pos) {
        if (_found == -1 || _found >= pos)
            return _found;
        _found = find_before(_text, _to, _needle, pos, _cs);
        return _found;
    }

private:
    const QString& _text;
    QString _needle;
    int _to;
    Qt::CaseSensitivity _cs;
    int _found = -2; // -2: not searched yet, -1: none left
};

inline bool is_space(QChar c) {
    return c.isSpace();
}
inline bool is_digit(QChar c) {
    return c.category() == QChar::Number_DecimalDigit;
}
inline bool is_word(QChar c) {
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

// The value of a run of decimal digits, saturated well below INT_MAX.
int digits_value(const QString& text, int from, int to);

// Whether the whole text is one or more digits, optionally followed by one "."; the value
// goes to *value.
bool is_number_cell(const QString& text, int* value);

// Left-pads the decimal value with zeros to two digits.
QString pad_number(int value);

} // namespace web
