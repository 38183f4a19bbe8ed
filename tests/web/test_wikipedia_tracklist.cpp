/*
 * Runs extract_wikipedia_tracklist() on small pieces of HTML and checks the tracks and writer
 * credits it collects. Track-list tables are read first; ordered lists below a track listing
 * heading count only when the tables give no tracks. Sides and discs that restart at 1 are
 * numbered on from the tracks before them, while another edition or a bonus section ends the list.
 * Most inputs are built by table(), and numbers() flattens the result into one line to compare.
 */
#include "web/wikipedia_tracklist.h"

#include <QtTest>

using namespace web;

namespace {

// A track-list table; each row is "number|title|more cells...".
QString table(const QString& caption, const QStringList& rows) {
    QString html = QStringLiteral("<table class=\"tracklist\">");
    // An empty string is not null in Qt, so table("", ...) writes an empty caption; only a null
    // QString leaves the caption out.
    if (!caption.isNull())
        html += QStringLiteral("<caption>%1</caption>").arg(caption);
    // This heading row is in every table the helper builds, so each test also checks that it
    // yields no track.
    html += QStringLiteral("<tr><th scope=\"col\">No.</th><th scope=\"col\">Title</th></tr>");
    for (const QString& row : rows) {
        // split() keeps empty parts, so "2|B|Bob|" ends with an empty cell, as in a row without a
        // length.
        const QStringList cells = row.split(QLatin1Char('|'));
        html += QStringLiteral("<tr><th scope=\"row\">%1</th>").arg(cells.at(0));
        // Cell 0 is already written as the row's number. Cells are inserted without escaping,
        // which lets tests pass markup in them.
        for (int i = 1; i < cells.size(); ++i)
            html += QStringLiteral("<td>%1</td>").arg(cells.at(i));
        html += QStringLiteral("</tr>");
    }
    return html + QStringLiteral("</table>");
}

QString numbers(const ParsedTracks& tracks) {
    QStringList out;
    for (const ParsedTrack& t : tracks)
        out.append(t.number + QLatin1Char(':') + t.title);
    return out.join(QLatin1Char(' '));
}

} // namespace

class TestWikipediaTracklist : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void numbers_tables_data();
    void numbers_tables();
    void cleans_titles_data();
    void cleans_titles();
    void counts_writers();
    void skips_hidden_and_header_cells();
    void reads_ordered_lists_data();
    void reads_ordered_lists();
};

void TestWikipediaTracklist::numbers_tables_data() {
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("expected");
    const QStringList five = {"1.|A", "2.|B", "3.|C", "4.|D", "5.|E"};
    const QStringList four = {"1.|F", "2.|G", "3.|H", "4.|I"};
    // Side two restarts at 1, so its numbers are raised by the five tracks before it: 1 to 4
    // become 6 to 9.
    QTest::newRow("side one, side two") << table("Side one", five) + table("Side two", four)
                                        << "01:A 02:B 03:C 04:D 05:E 06:F 07:G 08:H 09:I";
    // Once the reference mark is removed the captions are equal, so the second table goes on and
    // its 1 becomes 2 + 1 = 3.
    QTest::newRow("same caption continues")
        << table("Standard[1]", {"1|A", "2|B"}) + table("Standard", {"1|C"}) << "01:A 02:B 03:C";
    // A different caption that names no side or disc and starts again at 1 is another version of
    // the album, so reading stops.
    QTest::newRow("other list from 1 ends")
        << table("Original", {"1|A", "2|B"}) + table("Japanese release", {"1|C"}) << "01:A 02:B";
    // The number 3 would follow on neatly, but the word in the caption ends the list anyway.
    QTest::newRow("deluxe caption ends")
        << table("", {"1|A", "2|B"}) + table("Deluxe edition", {"3|C"}) << "01:A 02:B";
    QTest::newRow("bonus heading ends")
        << table("", {"1|A", "2|B"}) + "<h3><span>Bonus tracks</span></h3>" + table("", {"3|C"})
        << "01:A 02:B";
    // Before any track has been read, a bonus heading does not end anything; otherwise this page
    // would give no tracks.
    QTest::newRow("bonus heading before first table is read")
        << "<h2>Bonus material</h2>" + table("", {"1|A"}) << "01:A";
    // Disc 1 coming round again marks another edition, so E is not added as track 5.
    QTest::newRow("discs then another edition")
        << table("Disc 1", {"1|A", "2|B"}) + table("Disc 2", {"1|C", "2|D"}) +
               table("Disc 1", {"1|E"})
        << "01:A 02:B 03:C 04:D";
    // The second table already starts after the last number, so 6 stays 6 and is not raised to 11.
    QTest::newRow("continued numbering taken as is")
        << table("", {"1|A", "2|B", "3|C", "4|D", "5|E"}) + table("", {"6|F", "7|G"})
        << "01:A 02:B 03:C 04:D 05:E 06:F 07:G";
    QTest::newRow("japanese sides") << table(QString::fromUtf8("A面"), {"1|A", "2|B"}) +
                                           table(QString::fromUtf8("B面"), {"1|C"})
                                    << "01:A 02:B 03:C";
    QTest::newRow("side b letters")
        << table("Side A", {"1|A", "2|B"}) + table("Side B", {"1|C"}) + table("Side A", {"1|Z"})
        << "01:A 02:B 03:C";
    // Numbers are padded to two digits at least, and a first number above 1 or a gap is kept as it
    // stands.
    QTest::newRow("number with dot, hundreds") << table("", {"3.|C", "100|X"}) << "03:C 100:X";
    QTest::newRow("no tables") << "<p>nothing</p>"
                               << "";
}

void TestWikipediaTracklist::numbers_tables() {
    QFETCH(QString, html);
    QFETCH(QString, expected);
    QCOMPARE(numbers(extract_wikipedia_tracklist(html).tracks), expected);
}

void TestWikipediaTracklist::cleans_titles_data() {
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QString>("title");
    QTest::newRow("quoted") << "\"Song\""
                            << "Song";
    // The pair of quotes goes even though text follows the closing one, and that text stays.
    QTest::newRow("quoted with note") << "\"Song\" (live)"
                                      << "Song (live)";
    // Only the outer pair is removed; quotes within the title belong to it.
    QTest::newRow("inner quotes") << "\"A \"B\" C\""
                                  << "A \"B\" C";
    QTest::newRow("kagi") << QString::fromUtf8("『曲名』") << QString::fromUtf8("曲名");
    // The opening and closing brackets need not be of the same kind.
    QTest::newRow("kagi mixed") << QString::fromUtf8("「曲名』") << QString::fromUtf8("曲名");
    // Layers are removed one inside the other: first the brackets, then the quotes.
    QTest::newRow("kagi and quotes") << QString::fromUtf8("「\"x\"」") << "x";
    QTest::newRow("references decoded") << "&quot;Rock &amp; Roll&quot;"
                                        << "Rock & Roll";
    // A lone opening quote is dropped too, with no closing one to match.
    QTest::newRow("open quote only") << "\"Song (remix)"
                                     << "Song (remix)";
    QTest::newRow("markup") << "<a href=\"/wiki/S\">\"Song\"</a> <small>(feat. X)</small>"
                            << "Song (feat. X)";
    // Older articles put a no-break space after the closing quote; it is white space only
    // once decoded, and must not hide that quote.
    QTest::newRow("no-break space after the quote")
        << "\"<a href=\"/wiki/L\" title=\"L\">Let's Get It On</a>\" &#160;"
        << "Let's Get It On";
    QTest::newRow("no-break spaces around") << "&nbsp;\"Song\"&#xA0;"
                                            << "Song";
    QTest::newRow("no-break space before kagi")
        << QString::fromUtf8("&#160;『曲名』") << QString::fromUtf8("曲名");
}

void TestWikipediaTracklist::cleans_titles() {
    QFETCH(QString, cell);
    QFETCH(QString, title);
    const ParsedTracks tracks = extract_wikipedia_tracklist(table("", {"1|" + cell})).tracks;
    // Checked before the next line, because at() must not be called with an index that is out of
    // range.
    QCOMPARE(tracks.size(), 1);
    QCOMPARE(tracks.at(0).title, title);
}

void TestWikipediaTracklist::counts_writers() {
    // The credit is the cell before the last one, if it is not the title. Track 3 therefore counts
    // Bob and not Ann, track 2 counts Bob despite its empty length, and track 4 has no such cell.
    // That gives Ann 1 and Bob 2.
    const WikipediaTrackList list = extract_wikipedia_tracklist(
        table("", {"1|A|Ann|4:05", "2|B|Bob|", "3|C|Ann|Bob|3:00", "4|D|4:10", "5|E| |2:00"}));
    QCOMPARE(list.tracks.size(), 5);
    QCOMPARE(list.composers.count("Ann"), 1);
    QCOMPARE(list.composers.count("Bob"), 2);
    // The blank writer cell of track 5 must not become an entry of its own.
    QCOMPARE(list.composers.entries().size(), 2);
    QCOMPARE(list.composers.most_credited(), QStringLiteral("Bob"));
}

void TestWikipediaTracklist::skips_hidden_and_header_cells() {
    // Skipped cells do not shift the meaning of the others. The hidden 9 is passed over, so 1 is
    // the number; in the fourth row the column header 2 is passed over, so 7 is the number. The
    // total row has no number and gives no track.
    const QString html = QStringLiteral(
        "<table class=\"tracklist\"><tr><th class=\"tracklist-number-header\">1</th>"
        "<th class=\"tracklist-length-header\">2</th></tr>"
        "<tr><td style=\"display:none\">9</td><th scope=\"row\">1.</th><td>Real</td></tr>"
        "<tr><th scope=\"col\">2</th><td>7</td><td>Col header skipped</td></tr>"
        "<tr><td>Total length</td><td>40:00</td></tr></table>");
    QCOMPARE(numbers(extract_wikipedia_tracklist(html).tracks),
             QStringLiteral("01:Real 07:Col header skipped"));
}

void TestWikipediaTracklist::reads_ordered_lists_data() {
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("expected");
    // Durations are cut after either kind of dash, and the nested note is left out of its title.
    // The item "7" is a bare number, so it is dropped without using up a number: "Last" is 04.
    QTest::newRow("quoted with duration, dvd list skipped")
        << "<h2>Track listing</h2><ol><li>\"Intro\" – 1:02</li><li>\"Song\" (remix) - 3:15</li>"
           "<li>Plain - 2:00</li><li>7</li><li>Last<ul><li>note</li></ul></li></ol>"
           "<h3>DVD</h3><ol><li>Video</li></ol>"
        << "01:Intro 02:Song (remix) 03:Plain 04:Last";
    // The h4 lies below the h3 that opened the area, so its list still belongs to it and B follows
    // as 02.
    QTest::newRow("tracklist heading, lists continue")
        << "<h3 id=\"t\">Tracklist</h3><ol><li>A</li></ol><h4>Disc two</h4><ol><li>B</li></ol>"
        << "01:A 02:B";
    QTest::newRow("area ends at next h2")
        << QString::fromUtf8(
               "<h2>収録曲</h2><ol><li>「曲」[注 2]</li></ol><h2>x</h2><ol><li>No</li></ol>")
        << QString::fromUtf8("01:曲");
    // The words count only as the text of a heading; here they stand in a paragraph under another
    // one.
    QTest::newRow("heading must close at its level")
        << "<h2>Other</h2><p>Track listing</p><ol><li>A</li></ol>"
        << "";
    QTest::newRow("tables win") << table("", {"1|T"}) + "<h2>Track listing</h2><ol><li>L</li></ol>"
                                << "01:T";
    QTest::newRow("blu-ray after tracks")
        << "<h2>Track listing</h2><ol><li>A</li></ol><h3>Blu-ray</h3><ol><li>B</li></ol>"
        << "01:A";
    // As with tables, a bonus heading stops the reading only after a track has been found. The
    // Blu-ray row above shows the other case.
    QTest::newRow("bonus heading before any track")
        << "<h2>Track listing</h2><h3>Bonus</h3><ol><li>A</li></ol>"
        << "01:A";
}

void TestWikipediaTracklist::reads_ordered_lists() {
    QFETCH(QString, html);
    QFETCH(QString, expected);
    QCOMPARE(numbers(extract_wikipedia_tracklist(html).tracks), expected);
}

// No event loop or application object is needed, since the input is text in memory.
QTEST_APPLESS_MAIN(TestWikipediaTracklist)
#include "test_wikipedia_tracklist.moc"
