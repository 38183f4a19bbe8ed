/*
 * Reads album, artist, date, genre, composer and tracks from the HTML source of a Wikipedia album
 * article. The album comes from the page title; the artist comes from an infobox header row or,
 * failing that, from the lead paragraphs; date and genre come from labelled infobox rows. The
 * track list is extracted separately from the whole source and also supplies the composer when
 * splitting the artist name gives none. A page without an infobox simply has no rows, so the
 * artist then depends on the lead and date and genre stay empty.
 */
#include "web/wikipedia_parser.h"

#include "web/html_scan.h"
#include "web/html_text.h"
#include "web/wikipedia_lead.h"
#include "web/wikipedia_tracklist.h"

#include <QRegularExpression>
#include <QStringList>

namespace web {
namespace {

// "Name - Wikipedia" -> "Name": from the first "-" before "Wikipedia" with no line break
// after it.
QString drop_site_suffix(const QString& title) {
    const QString word = QStringLiteral("Wikipedia");
    const int last_nl = title.lastIndexOf(QLatin1Char('\n'));
    for (int w = title.indexOf(word, last_nl + 1); w >= 0; w = title.indexOf(word, w + 1)) {
        int d = w - 1;
        while (d >= 0 && is_space(title.at(d)))
            --d;
        // A "Wikipedia" without a dash before it is part of the name: in "Wikipedia - Wikipedia"
        // the first is passed over and the second gives "Wikipedia".
        if (d < 0 || title.at(d) != QLatin1Char('-'))
            continue;
        while (d > 0 && is_space(title.at(d - 1)))
            --d;
        return title.left(d);
    }
    return title;
}

bool is_open_paren(QChar c) {
    return c == QLatin1Char('(') || c == QChar(0xFF08);
}

// "Name (album)", "Name (2005 album)", "Name (Other) (album)" -> "Name"; other qualifiers
// such as "(song)" or "(2005 film)" stay.
QString drop_album_qualifier(const QString& title) {
    const int n = title.size();
    if (n < 2 || (title.at(n - 1) != QLatin1Char(')') && title.at(n - 1) != QChar(0xFF09)))
        return title;
    int first_open = -1;
    for (int i = 0; i < n - 1; ++i) {
        if (is_open_paren(title.at(i))) {
            first_open = i;
            break;
        }
    }
    if (first_open < 0)
        return title;
    int cut = -1;
    // The word may stand anywhere after the first opening parenthesis, and the cut is made at that
    // parenthesis, so everything from there on goes.
    for (const QString& word : {QStringLiteral("album"), QString::fromUtf8("アルバム")}) {
        const int at = title.indexOf(word, first_open + 1, Qt::CaseInsensitive);
        if (at >= 0 && at + word.size() <= n - 1)
            cut = first_open; // the widest qualifier contains it, and it starts leftmost
    }
    if (cut < 0) {
        // The single words are stricter: they must fill the last parentheses alone. "Foo (single)"
        // has n = 12, so open is 4 and "Foo" remains, while "Foo (2005 single)" is kept whole.
        for (const QString& word : {QStringLiteral("single"), QString::fromUtf8("シングル")}) {
            const int open = n - 2 - word.size();
            if (open >= 0 && is_open_paren(title.at(open)) &&
                title.midRef(open + 1, word.size()).compare(word, Qt::CaseInsensitive) == 0) {
                cut = open;
                break;
            }
        }
    }
    if (cut < 0)
        return title;
    while (cut > 0 && is_space(title.at(cut - 1)))
        --cut;
    return title.left(cut).trimmed();
}

QString album_from_title(const QString& source) {
    Element title;
    if (!find_first_element(source, {QStringLiteral("title"), Qt::CaseInsensitive, true, {}},
                            &title))
        return QString();
    // Tags are removed before decoding, so an escaped "&lt;b&gt;" in the title stays as text and
    // is not taken for a tag.
    QString text = decode_html(
        remove_tags(source.mid(title.content_start, title.content_end - title.content_start))
            .trimmed());
    // The site suffix must go first, because drop_album_qualifier acts only on a title that ends
    // in a closing parenthesis: "Foo (album) - Wikipedia" becomes "Foo (album)" and then "Foo".
    text = drop_site_suffix(text).trimmed();
    return drop_album_qualifier(text).trimmed();
}

QString element_content(const QString& source, const Element& e) {
    return source.mid(e.content_start, e.content_end - e.content_start);
}

// Deletes every run from "<style" or "<script" to the next "</style>" or "</script>".
QString drop_embedded_code(const QString& html) {
    QString out;
    NextFinder style(html, QStringLiteral("<style"));
    NextFinder script(html, QStringLiteral("<script"));
    NextFinder style_end(html, QStringLiteral("</style>"));
    NextFinder script_end(html, QStringLiteral("</script>"));
    int pos = 0;
    while (true) {
        int a = style.from(pos);
        const int b = script.from(pos);
        if (a < 0 || (b >= 0 && b < a))
            a = b;
        if (a < 0)
            break;
        // The nearer closing tag ends the run, whichever tag opened it; 8 and 9 are the lengths of
        // the two closing tags. With no closing tag left, the rest of the text is kept.
        const int e1 = style_end.from(a);
        const int e2 = script_end.from(a);
        int end;
        if (e1 >= 0 && (e2 < 0 || e1 < e2))
            end = e1 + 8;
        else if (e2 >= 0)
            end = e2 + 9;
        else
            break;
        out.append(html.midRef(pos, a - pos));
        pos = end;
    }
    if (pos == 0)
        return html;
    out.append(html.midRef(pos));
    return out;
}

QString release_year(const QString& value) {
    static const QRegularExpression with_nen(QStringLiteral("(\\d{4})年"),
                                             QRegularExpression::UseUnicodePropertiesOption);
    static const QRegularExpression four(QStringLiteral("\\d{4}"),
                                         QRegularExpression::UseUnicodePropertiesOption);
    // A number marked with "年" wins over an earlier one: "CD 1234, 2005年3月" gives 2005. Without
    // "年" the first four digits count, so "12 May 2003" gives 2003.
    QRegularExpressionMatch m = with_nen.match(value);
    if (m.hasMatch())
        return m.captured(1);
    m = four.match(value);
    return m.hasMatch() ? m.captured(0) : QString();
}

// Replaces every run of white space that holds a line break by ", ".
QString line_breaks_to_commas(const QString& text) {
    QString out;
    out.reserve(text.size());
    int i = 0;
    const int n = text.size();
    while (i < n) {
        if (!is_space(text.at(i))) {
            out.append(text.at(i++));
            continue;
        }
        int j = i;
        // One "\n" anywhere in the run is enough: "Rock \n Pop" becomes "Rock, Pop". A run without
        // one is copied unchanged.
        bool line_break = false;
        while (j < n && is_space(text.at(j))) {
            line_break = line_break || text.at(j) == QLatin1Char('\n');
            ++j;
        }
        if (line_break)
            out.append(QLatin1String(", "));
        else
            out.append(text.midRef(i, j - i));
        i = j;
    }
    return out;
}

QString genre_from(const QString& value_source) {
    // Superscripts go before the text is read, so their content does not end up in a genre name.
    const QString source =
        delete_elements(value_source, {QStringLiteral("sup"), Qt::CaseSensitive, true, {}});
    const QVector<Element> items =
        find_elements(source, {QStringLiteral("li"), Qt::CaseSensitive, true, {}});
    // Once the cell has list items, only they count: if all are empty the genre is empty, and text
    // outside the list is not used.
    if (!items.isEmpty()) {
        QStringList names;
        for (const Element& item : items) {
            const QString name =
                remove_reference_marks(
                    decode_html(remove_tags(element_content(source, item)).trimmed()))
                    .trimmed();
            if (!name.isEmpty())
                names.append(name);
        }
        return names.join(QLatin1String(", "));
    }
    // This must come before the tags are removed, or "Rock<br>Pop" would run together as
    // "RockPop".
    QString text = replace_line_break_tags(source, QStringLiteral(", "));
    text = decode_html(remove_tags(text).trimmed());
    text = line_breaks_to_commas(text).trimmed();
    return remove_reference_marks(text).trimmed();
}

} // namespace

ParseResult _parse_wikipedia(const QString& source) {
    QString album = album_from_title(source);
    QString artist;
    QString date;
    QString genre;

    QStringList paragraphs;
    for (const Element& p :
         find_elements(source, {QStringLiteral("p"), Qt::CaseSensitive, false, {}})) {
        // Paragraphs without text are added as well and count toward the five, which is also the
        // limit in artist_from_lead.
        paragraphs.append(decode_html(remove_tags(element_content(source, p)).trimmed()));
        if (paragraphs.size() == 5)
            break; // only the lead paragraphs are read
    }

    ElementQuery infobox_query{
        QStringLiteral("table"), Qt::CaseInsensitive, true, [](const QString& t, int from, int to) {
            return class_attribute_contains(t, from, to, QStringLiteral("infobox"));
        }};
    Element infobox;
    QVector<Element> rows;
    const bool has_infobox = find_first_element(source, infobox_query, &infobox);
    if (has_infobox)
        rows = find_elements(source, {QStringLiteral("tr"), Qt::CaseSensitive, true, {}},
                             infobox.content_start, infobox.content_end);

    for (int r = 0; r < rows.size() && r < 5; ++r) {
        // A space takes the place of each tag here, so names and words in neighbouring cells or
        // links do not run together; artist_from_header_row relies on white space between them.
        const QString row_text = collapse_white_space(
            decode_html(remove_tags(element_content(source, rows.at(r)), QStringLiteral(" ")))
                .trimmed());
        bool found = false;
        const QString header_artist = artist_from_header_row(row_text, &found);
        // The first header row ends the search even when its artist is empty; the lead paragraphs
        // are then asked below.
        if (found) {
            artist = header_artist;
            break;
        }
    }
    if (artist.isEmpty())
        artist = artist_from_lead(paragraphs);

    const ElementQuery th{QStringLiteral("th"), Qt::CaseSensitive, true, {}};
    const ElementQuery td{QStringLiteral("td"), Qt::CaseSensitive, true, {}};
    for (const Element& row : rows) {
        Element head;
        Element cell;
        if (!find_first_element(source, th, &head, row.content_start, row.content_end) ||
            !find_first_element(source, td, &cell, row.content_start, row.content_end))
            continue;
        const QString label = remove_tags(element_content(source, head)).trimmed();
        const QString lower = label.toLower();
        // Style and script blocks are dropped with their content, since removing only the tags
        // would leave their code in the value.
        const QString value_source = drop_embedded_code(element_content(source, cell));
        if (label.contains(QString::fromUtf8("リリース")) ||
            label.contains(QString::fromUtf8("発売日")) || lower == QLatin1String("released")) {
            const QString year = release_year(decode_html(remove_tags(value_source).trimmed()));
            // A later release row replaces an earlier year only if it holds a year itself, whereas
            // a later genre row replaces the genre even with an empty one.
            if (!year.isEmpty())
                date = year;
        } else if (label.contains(QString::fromUtf8("ジャンル")) ||
                   lower == QLatin1String("genre")) {
            genre = genre_from(value_source);
        }
    }

    const WikipediaTrackList list = extract_wikipedia_tracklist(source);
    const auto names = _split_artist_name(artist);

    ParseResult result;
    result.albumartist = names.first;
    result.artist = names.second;
    result.album = album;
    result.date = date;
    // Assigning the string sets the optional even when the genre is empty, so the result never
    // reads as having no genre.
    result.genre = genre;
    // A non-empty second part of the split name serves as both artist and composer. Otherwise the
    // writer credited most often in the track tables is used, or nothing when there are no
    // credits.
    result.composer = names.second.isEmpty() ? list.composers.most_credited() : names.second;
    result.tracks = list.tracks;
    return result;
}

} // namespace web
