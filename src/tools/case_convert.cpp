/*
 * Changes the case of tag values and picks the tags and values this applies to.
 * collect_case_changes passes convert_case to collect_text_changes, then gives each change whose
 * old value looks mis-decoded a reason to be skipped. Such changes stay in the returned list, so a
 * caller has to look at `skipped` before applying one.
 */
#include "tools/case_convert.h"

#include "text/table_text.h"
#include "tools/encoding_repair.h"

namespace {

bool is_ascii_letter(QChar c) {
    const ushort u = c.unicode();
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z');
}

QChar ascii_upper(QChar c) {
    const ushort u = c.unicode();
    return (u >= 'a' && u <= 'z') ? QChar(u - ('a' - 'A')) : c;
}

QChar ascii_lower(QChar c) {
    const ushort u = c.unicode();
    return (u >= 'A' && u <= 'Z') ? QChar(u + ('a' - 'A')) : c;
}

} // namespace

// Letters are replaced one for one, so the length never changes and `n` holds throughout.
QString title_case(const QString& text) {
    QString out = text;
    const int n = out.size();
    // The loop header has no step: a non-letter moves `i` by one, a word moves it to the word's
    // end.
    for (int i = 0; i < n;) {
        if (!is_ascii_letter(out[i])) {
            ++i;
            continue;
        }
        // A word: letters, then at most one apostrophe that has letters after it.
        int end = i;
        while (end < n && is_ascii_letter(out[end]))
            ++end;
        // Tried once per word: "rock'n'roll" gives the word "rock'n", the second apostrophe ends
        // it, and "roll" starts anew, so the result is "Rock'n'Roll".
        if (end + 1 < n && out[end] == '\'' && is_ascii_letter(out[end + 1])) {
            end += 1;
            while (end < n && is_ascii_letter(out[end]))
                ++end;
        }
        out[i] = ascii_upper(out[i]);
        for (int k = i + 1; k < end; ++k)
            out[k] = ascii_lower(out[k]);
        i = end;
    }
    return out;
}

QString convert_case(const QString& text, CaseMode mode) {
    switch (mode) {
    case CaseMode::Upper:
        return text.toUpper();
    case CaseMode::Lower:
        return full_lower(text);
    case CaseMode::Title:
        break;
    }
    return title_case(text);
}

// Any other name is accepted, also one that is not a tag.
bool case_tool_offers(const QString& ui_name) {
    return ui_name != QLatin1String("DiscNumber") && ui_name != QLatin1String("TrackNumber") &&
           ui_name != QLatin1String("Date");
}

// Each name here must also pass case_tool_offers.
bool case_tool_ticks_at_start(const QString& ui_name) {
    return ui_name == QLatin1String("Title") || ui_name == QLatin1String("Album") ||
           ui_name == QLatin1String("AlbumArtist") || ui_name == QLatin1String("Artist");
}

bool looks_mis_decoded(const QString& value) {
    return repair_encoding(value) != value;
}

QString mis_decoded_skip_text() {
    return QStringLiteral("looks mis-decoded: fix its encoding first");
}

std::vector<TextChange>
collect_case_changes(int file_count, int tag_count,
                     const std::function<QString(int file, int tag)>& value_of, CaseMode mode) {
    std::vector<TextChange> changes =
        collect_text_changes(file_count, tag_count, value_of,
                             [mode](const QString& v) { return convert_case(v, mode); });
    // Only values the conversion would change are judged: the repair costs far more than it.
    for (TextChange& change : changes)
        if (looks_mis_decoded(change.before))
            change.skipped = mis_decoded_skip_text();
    return changes;
}
