/*
 * Turns the HTML of an album article into numbered titles and a tally of writers. TableStage walks
 * the track-list tables in document order and carries the numbering offset, the highest side and
 * the last caption from one to the next, so each table is judged against those before it. A table
 * taken for another edition ends the walk, not just its own turn. Accepted tables go row by row
 * through find_cells into the result. The plain lists are tried only if that leaves no track.
 */
#include "web/wikipedia_tracklist.h"

#include "web/html_scan.h"
#include "web/html_text.h"
#include "web/title_text.h"

#include <QRegularExpression>
#include <QStringList>

namespace web {
namespace {

// Makes \s and \w match beyond ASCII, so an ideographic space or a kana letter counts too.
const QRegularExpression::PatternOptions UNICODE = QRegularExpression::UseUnicodePropertiesOption;

// All positions are offsets into the text that was searched, with the ends exclusive. For "<td
// class=x>1</td>" at 0 the attributes are [3, 11) and the content is [12, 13).
struct Cell {
    bool header = false; // th
    int attrs_start = 0;
    int attrs_end = 0;
    int content_start = 0;
    int content_end = 0;
};

// The th and td cells of [from, to): from "<th" or "<td" to the next closing tag of the same
// letter, in order.
QVector<Cell> find_cells(const QString& text, int from, int to) {
    QVector<Cell> cells;
    bool th_closable = true;
    bool td_closable = true;
    NextFinder th_open(text, QStringLiteral("<th"), to);
    NextFinder td_open(text, QStringLiteral("<td"), to);
    NextFinder th_close(text, QStringLiteral("</th>"), to);
    NextFinder td_close(text, QStringLiteral("</td>"), to);
    int pos = from;
    while (pos < to) {
        const int th = th_closable ? th_open.from(pos) : -1;
        const int td = td_closable ? td_open.from(pos) : -1;
        const bool th_ok = th >= 0;
        const bool td_ok = td >= 0;
        if (!th_ok && !td_ok)
            break;
        // Takes whichever cell opens first, so th and td cells mixed in one row keep their order.
        const bool header = th_ok && (!td_ok || th < td);
        const int o = header ? th : td;
        // The 3 is the length of "<th" or "<td", the 5 added below that of the closing tag.
        const int gt = find_before(text, to, QLatin1Char('>'), o + 3);
        if (gt < 0)
            break;
        const int close = header ? th_close.from(gt + 1) : td_close.from(gt + 1);
        if (close < 0) {
            // No cell of this letter can end any more; cells of the other letter still can.
            (header ? th_closable : td_closable) = false;
            pos = o + 1;
            continue;
        }
        cells.append({header, o + 3, gt, gt + 1, close});
        pos = close + 5;
    }
    return cells;
}

bool attrs_contain(const QString& text, const Cell& cell, const QString& what) {
    return find_before(text, cell.attrs_end, what, cell.attrs_start) >= 0;
}

bool is_column_header(const QString& text, const Cell& cell) {
    // A th without this scope, such as one holding a row's number, still counts as an ordinary
    // cell.
    return cell.header && attrs_contain(text, cell, QStringLiteral("scope=\"col\""));
}

QString cell_text(const QString& text, const Cell& cell) {
    return remove_tags(text.mid(cell.content_start, cell.content_end - cell.content_start))
        .trimmed();
}

bool contains_any(const QString& text, std::initializer_list<const char*> words) {
    for (const char* w : words) {
        // The word lists hold Japanese text as UTF-8. The comparison respects case, so callers
        // pass lower-case text when they look for Latin words.
        if (text.contains(QString::fromUtf8(w)))
            return true;
    }
    return false;
}

// Expects a lower-case caption. "side two" and "disc b" give 2, "disc 3" gives 3; 0 means that no
// number could be read, as in "disc x".
int side_number_of(const QString& caption) {
    static const QRegularExpression side(QStringLiteral("(?:side|disc|disk)\\s+(\\w+)"), UNICODE);
    const QRegularExpressionMatch m = side.match(caption);
    if (!m.hasMatch())
        return 0;
    const QString word = m.captured(1);
    if (word == QLatin1String("one") || word == QLatin1String("a"))
        return 1;
    if (word == QLatin1String("two") || word == QLatin1String("b"))
        return 2;
    if (word == QLatin1String("three") || word == QLatin1String("c"))
        return 3;
    if (word == QLatin1String("four") || word == QLatin1String("d"))
        return 4;
    for (const QChar c : word) {
        if (!is_digit(c))
            return 0;
    }
    return digits_value(word, 0, word.size());
}

bool is_duration(const QString& text) {
    const int colon = text.indexOf(QLatin1Char(':'));
    // Exactly one colon with digits on both sides passes: "4:33" does, "4:" and ":33" do not.
    if (colon <= 0 || colon == text.size() - 1)
        return false;
    for (int i = 0; i < text.size(); ++i) {
        if (i != colon && !is_digit(text.at(i)))
            return false;
    }
    return true;
}

// Holds references to the page source and the result, so both must outlive it. The fields are the
// state passed between tables, which makes an object good for one run over one page.
struct TableStage {
    TableStage(const QString& s, WikipediaTrackList& o) : source(s), out(o) {}

    const QString& source;
    WikipediaTrackList& out;
    // Added to the number printed in each row; it is above 0 while a side or disc that counts from
    // 1 again continues the list.
    int offset = 0;
    int highest_side = 0;
    bool has_previous_caption = false;
    QString previous_caption;
    // Where the previous table ended; headings from here to the next table are the ones that
    // describe it.
    int previous_end = 0;

    void run();
    bool headings_say_bonus(int to) const;
    int first_number(const QVector<Element>& rows, bool* found) const;
    void read_rows(const QVector<Element>& rows);
};

bool TableStage::headings_say_bonus(int to) const {
    static const QRegularExpression box_set(QStringLiteral("box\\s+set"), UNICODE);
    QStringList parts;
    // Lower-cased here because the words below are compared in lower case.
    for (const QString& h : heading_contents(source, previous_end, to, 2, 5))
        parts.append(remove_tags(h).toLower());
    const QString joined = parts.join(QLatin1Char(' '));
    return contains_any(joined, {"bonus", "reissue", "remaster", "deluxe", "ボーナス"}) ||
           joined.contains(box_set);
}

int TableStage::first_number(const QVector<Element>& rows, bool* found) const {
    // Looks at cells in reading order and stops at the first number, which tells the caller
    // whether the table starts again from 1. A result of 0 with *found false means that there was
    // none.
    for (const Element& row : rows) {
        for (const Cell& cell : find_cells(source, row.content_start, row.content_end)) {
            if (is_column_header(source, cell))
                continue;
            int value = 0;
            if (is_number_cell(cell_text(source, cell), &value)) {
                *found = true;
                return value;
            }
        }
    }
    *found = false;
    return 0;
}

void TableStage::read_rows(const QVector<Element>& rows) {
    for (const Element& row : rows) {
        QStringList visible;
        for (const Cell& cell : find_cells(source, row.content_start, row.content_end)) {
            if (attrs_contain(source, cell, QStringLiteral("display:none")) ||
                attrs_contain(source, cell, QStringLiteral("tracklist-number-header")) ||
                attrs_contain(source, cell, QStringLiteral("tracklist-length-header")) ||
                is_column_header(source, cell))
                continue;
            // Entities are decoded after the tags are gone, so an escaped "&lt;" in a title is not
            // mistaken for markup.
            visible.append(decode_html(cell_text(source, cell)));
        }
        if (visible.size() < 2)
            continue;
        // Rows that do not open with a number, such as a total length, are dropped here.
        int number = 0;
        if (!is_number_cell(visible.at(0).trimmed(), &number))
            continue;
        const QString title = clean_track_title(visible.at(1));
        if (title.isEmpty())
            continue;
        // Searches from the last column back to the third for one writer. With the cells "3", "So
        // What", "Davis" and "9:22" the duration is passed over and "Davis" is counted. A row adds
        // at most one writer, so the tally counts tracks.
        for (int i = visible.size() - 1; i >= 2; --i) {
            const QString writer = visible.at(i).trimmed();
            if (is_duration(writer) || writer.isEmpty())
                continue;
            out.composers.add(writer);
            break;
        }
        out.tracks.append({pad_number(number + offset), title});
    }
}

void TableStage::run() {
    static const QRegularExpression side_word(QStringLiteral("(?:side|disc|disk)\\s"), UNICODE);
    ElementQuery tables{
        QStringLiteral("table"), Qt::CaseInsensitive, true, [](const QString& t, int from, int to) {
            return class_attribute_contains(t, from, to, QStringLiteral("tracklist"));
        }};
    const ElementQuery caption_query{QStringLiteral("caption"), Qt::CaseSensitive, true, {}};
    const ElementQuery row_query{QStringLiteral("tr"), Qt::CaseSensitive, true, {}};

    for (const Element& table : find_elements(source, tables)) {
        QString caption;
        Element cap;
        if (find_first_element(source, caption_query, &cap, table.content_start, table.content_end))
            caption =
                remove_tags(source.mid(cap.content_start, cap.content_end - cap.content_start))
                    .trimmed()
                    .toLower();
        // Without the reference marks, two captions that differ only in a footnote still compare
        // equal.
        const QString clean_caption = remove_reference_marks(caption).trimmed();
        const bool side = caption.contains(side_word) || caption.contains(QChar(0x9762)); // 面
        bool bonus = contains_any(
            caption, {"bonus", "deluxe", "reissue", "remaster", "edition", "ボーナス"});
        // Headings count only once a track has been read, so a heading above the first table
        // cannot discard it. The caption is checked for every table.
        if (!bonus && !out.tracks.isEmpty())
            bonus = headings_say_bonus(table.start);
        previous_end = table.end;
        const bool same_format =
            has_previous_caption && !clean_caption.isEmpty() && clean_caption == previous_caption;
        const int side_number = side ? side_number_of(caption) : 0;
        const QVector<Element> rows =
            find_elements(source, row_query, table.content_start, table.content_end);
        bool has_first = false;
        const int first = first_number(rows, &has_first);

        // Later tables are not read either. If this is the first table, the result stays empty and
        // the plain lists get their turn.
        if (bonus)
            return;
        // Sides must rise: after sides 1 and 2, another side 1 stops the walk. A side without a
        // readable number is not checked.
        if (side && side_number > 0 && side_number <= highest_side)
            return; // another edition's list starts again with side one
        if (side_number > highest_side)
            highest_side = side_number;
        if (!out.tracks.isEmpty() && has_first && first == 1) {
            const int last = out.tracks.constLast().number.toInt();
            if (last > 1) {
                // The last number already includes earlier offsets, so it is the whole new offset.
                // If side one ends at 5, side two's track 1 becomes 6; if that side ends at 10,
                // side three starts at 11.
                if (side || same_format)
                    offset = last;
                else
                    return; // a second list from 1 belongs to another edition
            }
        } else if (has_first && first > 1) {
            // The table counts on by itself, so an offset left from an earlier side would be added
            // twice.
            offset = 0;
        }
        previous_caption = clean_caption;
        has_previous_caption = true;
        // Comes last because the checks above compare this table with the tracks read before it.
        read_rows(rows);
    }
}

// Ordered lists after a track-list heading, for articles without track-list tables.
void list_stage(const QString& source, ParsedTracks& tracks) {
    static const QRegularExpression track_list(QStringLiteral("Track\\s*list"),
                                               UNICODE | QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression blu_ray(QStringLiteral("blu-?ray"), UNICODE);
    int heading_end = -1;
    int heading_start = -1;
    for (const char* level : {"h2", "h3", "h4"}) {
        const ElementQuery q{QString::fromLatin1(level), Qt::CaseInsensitive, true, {}};
        for (const Element& h : find_elements(source, q)) {
            // Each level is searched only up to the heading found so far, so the earliest match on
            // the page wins whatever its level.
            if (heading_start >= 0 && h.start > heading_start)
                break;
            const QString content = source.mid(h.content_start, h.content_end - h.content_start);
            if (content.contains(track_list) ||
                contains_any(content, {"収録曲", "収録内容", "曲目"})) {
                heading_start = h.start;
                heading_end = h.end;
                break;
            }
        }
    }
    if (heading_start < 0)
        return;
    // Stopping at the next h2 keeps subsections, such as one per disc, inside the area. If no h2
    // follows, the area is limited to 10000 characters.
    int area_end = source.indexOf(QLatin1String("<h2"), heading_end);
    if (area_end < 0)
        area_end = qMin(source.size(), heading_end + 10000);

    const ElementQuery ol{QStringLiteral("ol"), Qt::CaseSensitive, true, {}};
    const ElementQuery ul{QStringLiteral("ul"), Qt::CaseSensitive, true, {}};
    const ElementQuery dl{QStringLiteral("dl"), Qt::CaseSensitive, true, {}};
    const ElementQuery li{QStringLiteral("li"), Qt::CaseSensitive, true, {}};
    // Runs on across lists: after a list of 5 titles, the next one starts at 6.
    int counter = 0;
    int previous = heading_end;
    for (const Element& list : find_elements(source, ol, heading_end, area_end)) {
        QStringList parts;
        for (const QString& h : heading_contents(source, previous, list.start, 3, 5))
            parts.append(remove_tags(h).trimmed());
        const QString between = parts.join(QLatin1Char(' ')).toLower();
        previous = list.end;
        // The headings between two lists decide. Before the first title they are ignored, so a
        // "live" heading above the first list does not stop it.
        if (!tracks.isEmpty() &&
            (contains_any(between, {"dvd", "ライブ", "映像", "live", "bonus", "ボーナス"}) ||
             between.contains(blu_ray)))
            return; // a video disc, a live part or bonus material follows
        QString content = source.mid(list.content_start, list.content_end - list.content_start);
        // Nested lists go first, since their items would otherwise be taken for tracks. The item
        // positions below therefore refer to the shortened content, not to the source.
        content = delete_elements(delete_elements(content, ul), dl);
        for (const Element& item : find_elements(content, li)) {
            QString title;
            if (!list_item_title(
                    content.mid(item.content_start, item.content_end - item.content_start), &title))
                continue;
            // The counter moves only for an accepted title, so skipped items leave no gap.
            tracks.append({pad_number(++counter), title});
        }
    }
}

} // namespace

WikipediaTrackList extract_wikipedia_tracklist(const QString& source) {
    WikipediaTrackList result;
    TableStage stage(source, result);
    stage.run();
    // A writer is only counted in a row that also adds a track, so the tally is empty too when the
    // lists are used, and it stays so.
    if (result.tracks.isEmpty())
        list_stage(source, result.tracks);
    return result;
}

} // namespace web
