/*
 * Cuts text into lines in a single pass: `start` holds where the current line begins while `i`
 * looks for the next break.
 */
#include "tools/line_split.h"

namespace {

bool is_line_break(char16_t c) {
    switch (c) {
    case u'\n':
    case u'\r':
    case u'\v':
    case u'\f':
    case 0x1C:
    case 0x1D:
    case 0x1E:
    case 0x85:
    case 0x2028:
    case 0x2029:
        return true;
    default:
        return false;
    }
}

} // namespace

QStringList split_lines(const QString& text) {
    QStringList lines;
    const int n = text.size();
    int start = 0;
    int i = 0;
    while (i < n) {
        const char16_t c = text.at(i).unicode();
        if (!is_line_break(c)) {
            ++i;
            continue;
        }
        lines << text.mid(start, i - start);
        // CR LF is one break, not a break followed by an empty line.
        i += (c == u'\r' && i + 1 < n && text.at(i + 1) == u'\n') ? 2 : 1;
        start = i;
    }
    // A break at the very end leaves `start` equal to `n`: "a\n" gives one line, "a\n\nb" gives
    // "a", "" and "b".
    if (start < n)
        lines << text.mid(start);
    return lines;
}
