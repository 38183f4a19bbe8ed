/*
 * Checks how a page's raw HTML and its reduced text become album fields and a numbered track list.
 * Some cases run the whole parse, while others call the metadata, track or sequence step alone, so
 * that a failure points at one step. Passing an empty text or an empty source leaves only the
 * other side to supply tracks, which is how numbered lines and ordered lists are tested apart.
 * Track lists are mostly flattened to strings such as "01:First 02:Second", so that numbers and
 * titles are compared together.
 */
#include "web/html_text.h"
#include "web/page_parser.h"

#include "fixtures.h"

#include <QtTest>

using namespace web;

namespace {

QString page(const QString& name) {
    return QString::fromUtf8(fixtures::read(fixtures::path(QStringLiteral("web/") + name)));
}

// Joins tracks with single spaces and prints the number exactly as stored, so a lost leading zero
// or a full-width digit shows up as a difference.
QString numbers(const ParsedTracks& tracks) {
    QStringList out;
    for (const ParsedTrack& t : tracks)
        out.append(t.number + QLatin1Char(':') + t.title);
    return out.join(QLatin1Char(' '));
}

// Pads the number to two digits, the form the parser produces, but leaves the title bare: 5
// becomes number "05" with title "5".
ParsedTracks entries(const QList<int>& values) {
    ParsedTracks out;
    for (int v : values)
        out.append({QString::number(v).rightJustified(2, QLatin1Char('0')), QString::number(v)});
    return out;
}

QString og(const QString& name, const QString& value) {
    // The two-argument arg() fills both places in one pass, so a percent sign in the value is not
    // taken for a placeholder. The value is not escaped: a double quote in it would end the
    // attribute.
    return QStringLiteral("<meta property=\"og:%1\" content=\"%2\">\n").arg(name, value);
}

} // namespace

class TestPageParser : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void reads_shop_fixtures_data();
    void reads_shop_fixtures();
    void metadata_data();
    void metadata();
    void json_ld_of_wrong_kind_fails_data();
    void json_ld_of_wrong_kind_fails();
    void numbered_lines_data();
    void numbered_lines();
    void validates_sequence_data();
    void validates_sequence();
    void longest_candidate_wins();
    void ordered_list_counts_every_item();
    void ordered_list_titles_trimmed_after_decoding();
    void halves_doubled_list();
};

void TestPageParser::reads_shop_fixtures_data() {
    QTest::addColumn<QString>("file");
    // The order must match the list built from the result in reads_shop_fixtures, because the two
    // are compared by position.
    QTest::addColumn<QStringList>("fields"); // albumartist, artist, album, date, composer
    QTest::addColumn<int>("track_count");
    QTest::addColumn<QString>("last_track");
    QTest::newRow("opengraph") << "shop_opengraph.html"
                               << QStringList{"Rei Kirishima", QString::fromUtf8("霧島レイ"),
                                              QString::fromUtf8("夜明けのカルテ"), "2021",
                                              QString::fromUtf8("霧島レイ")}
                               << 10 << QString::fromUtf8("10:終章");
    QTest::newRow("json-ld graph") << "shop_jsonld.html"
                                   << QStringList{"The Orbit Choir", "The Orbit Choir",
                                                  "Paper Satellites", "2019", "The Orbit Choir"}
                                   << 12 << "12:Splashdown";
}

void TestPageParser::reads_shop_fixtures() {
    QFETCH(QString, file);
    QFETCH(QStringList, fields);
    QFETCH(int, track_count);
    QFETCH(QString, last_track);
    const QString source = page(file);
    ParseResult r;
    QString error;
    // The parser takes both forms of the same page: the reduced text for numbered lines and the
    // raw source for meta tags, JSON-LD and ordered lists.
    QVERIFY(_parse_content(reduce_page_to_text(source), source, &r, &error));
    QCOMPARE((QStringList{r.albumartist, r.artist, r.album, r.date, r.composer}), fields);
    QVERIFY(!r.genre.has_value());
    // This comparison also guards the next line: it leaves the function on a mismatch, so last()
    // is not called on an empty list.
    QCOMPARE(r.tracks.size(), track_count);
    QCOMPARE(r.tracks.last().number + ":" + r.tracks.last().title, last_track);
}

void TestPageParser::metadata_data() {
    QTest::addColumn<QString>("head");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("expected"); // artist, album, date
    QTest::newRow("brackets") << og("title", QString::fromUtf8("Artist「Album」")) << ""
                              << QStringList{"Artist", "Album", ""};
    // The trailing "Shop" is dropped from the site name and what remains becomes the artist, while
    // the title is cut at the separator to give the album.
    QTest::newRow("site name gives artist")
        << og("title", "Album | Example Shop") + og("site_name", "Example Shop") << ""
        << QStringList{"Example", "Album", ""};
    // The title is cut at the first separator, and the middle part is not taken as the artist,
    // which stays empty.
    QTest::newRow("first separator before store")
        << og("title", "Album - Artist | Example Store") << "" << QStringList{"", "Album", ""};
    QTest::newRow("official site name beats json-ld")
        << og("title", "Album") + og("site_name", "Artist Official Website") +
               "<script type=\"application/ld+json\">{\"@type\":\"MusicAlbum\",\"byArtist\":"
               "\"Other\"}</script>"
        << "" << QStringList{"Artist", "Album", ""};
    // The sources fill gaps and do not overwrite: the album is already known from the meta tag, so
    // JSON-LD adds only the artist and the date, cut to its year.
    QTest::newRow("opengraph album beats json-ld")
        << og("title", "OG Album") +
               "<script type='application/ld+json'>{\"@type\":\"MusicAlbum\",\"name\":\"LD\","
               "\"byArtist\":{\"name\":\"LD Artist\"},\"datePublished\":\"2019-03-01\"}</script>"
        << "" << QStringList{"LD Artist", "OG Album", "2019"};
    // Tags with the property first are searched before tags with the content first, so "First"
    // wins although its tag comes later in the page.
    QTest::newRow("content before property, first pass wins")
        << "<meta content=\"Second\" property=\"og:title\">" + og("title", "First") << ""
        << QStringList{"", "First", ""};
    QTest::newRow("single quotes, references") << "<META PROPERTY='og:title' CONTENT='A &amp; B'>"
                                               << "" << QStringList{"", "A & B", ""};
    // A date in the description goes before one in the page text, and the first date there wins:
    // 2020, not 2019 or 2018.
    QTest::newRow("description date")
        << og("title", "X") + og("description", QString::fromUtf8("2020年 4月 1日発売 2019/1/1"))
        << "2018.05.06" << QStringList{"", "X", "2020"};
    // No word boundary is needed before the year, so 12019-3-14 still yields 2019.
    QTest::newRow("text date slashes")
        << og("title", "X") << "out 12019-3-14 now" << QStringList{"", "X", "2019"};
    // A brand given as an array is ignored without an error, and the name itself is split into
    // artist and album. The stray 5 in the outer array is passed over.
    QTest::newRow("product brand, split album")
        << "<script type=\"application/ld+json\">[{\"@type\":\"Product\",\"name\":"
           "\"Band [Record]\",\"brand\":[\"x\"]}, 5]</script>"
        << "" << QStringList{"Band", "Record", ""};
    QTest::newRow("bad json skipped, later block read")
        << "<script type=\"application/ld+json\">{oops</script><script "
           "type=\"application/ld+json\">{\"@type\":\"MusicRecording\",\"name\":\"Song\"}</script>"
        << "" << QStringList{"", "Song", ""};
    // A numeric date ends the reading of this block, so the second album in the same array is not
    // seen, yet the call still succeeds. A number as the name, in contrast, makes the whole parse
    // fail, as the next table shows.
    QTest::newRow("date not text abandons block")
        << "<script type=\"application/ld+json\">[{\"@type\":\"MusicAlbum\",\"datePublished\":"
           "2019},{\"@type\":\"MusicAlbum\",\"name\":\"Never\"}]</script>"
        << "" << QStringList{"", "", ""};
    QTest::newRow("graph not array") << "<script type=\"application/ld+json\">{\"@graph\":{\"@type"
                                        "\":\"MusicAlbum\",\"name\":\"N\"}}</script>"
                                     << "" << QStringList{"", "", ""};
}

void TestPageParser::metadata() {
    QFETCH(QString, head);
    QFETCH(QString, text);
    QFETCH(QStringList, expected);
    PageMetadata m;
    QString error;
    QVERIFY(_extract_metadata("<html><head>" + head + "</head></html>", text, &m, &error));
    QCOMPARE((QStringList{m.artist, m.album, m.date}), expected);
}

void TestPageParser::json_ld_of_wrong_kind_fails_data() {
    QTest::addColumn<QString>("json");
    QTest::newRow("type array") << "{\"@type\":[\"MusicAlbum\",\"Product\"],\"name\":\"A\"}";
    QTest::newRow("type null") << "{\"@type\":null}";
    QTest::newRow("name number") << "{\"@type\":\"MusicAlbum\",\"name\":5}";
    QTest::newRow("artist name object")
        << "{\"@type\":\"MusicAlbum\",\"byArtist\":{\"name\":{\"x\":1}}}";
}

void TestPageParser::json_ld_of_wrong_kind_fails() {
    QFETCH(QString, json);
    // The JSON is well formed in these rows, so what fails is the kind of a value, not the syntax.
    // Broken syntax is skipped without failing, as a metadata row above shows.
    const QString source = "<script type=\"application/ld+json\">" + json + "</script>";
    ParseResult r;
    QString error;
    QVERIFY(!_parse_content(QString(), source, &r, &error));
    QVERIFY(!error.isEmpty());
}

void TestPageParser::numbered_lines_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("dots") << "1. First\n2. Second\n3. Third"
                          << "01:First 02:Second 03:Third";
    // Eight spellings of a track number form one list, so a spelling that stops matching leaves a
    // gap in the expected run. The fourth line relies on its two spaces as the separator.
    QTest::newRow("forms")
        << QString::fromUtf8("01) Intro\n2）Two\n3 - Three\n4  Four\n#5 Five\nTrack 6 Six\nM-7 "
                             "Seven\nm8 Eight")
        << "01:Intro 02:Two 03:Three 04:Four 05:Five 06:Six 07:Seven 08:Eight";
    // Track 0 is renumbered to 1, so the list still begins a run 1, 2, 3.
    QTest::newRow("zero counts as one") << "0. Intro\n2. B\n3. C"
                                        << "01:Intro 02:B 03:C";
    // The first three lines also carry the numbers 1, 2 and 3. If they were kept, they would form
    // an equally long, earlier run and displace the real tracks.
    QTest::newRow("prices, dates, four digits dropped")
        << QString::fromUtf8("1. ¥3,300\n2. 1,980\n3. 2021/05/12 release\n2020. Year\n1. A\n2. "
                             "B\n3. C")
        << "01:A 02:B 03:C";
    QTest::newRow("single space needs a dot") << "1 A\n2 B\n3 C"
                                              << "";
    // Full-width digits and ideographic or no-break spaces, as Japanese shop pages write them;
    // the numbers come out in ASCII digits.
    QTest::newRow("unicode digits and spaces")
        << QString::fromUtf8("１. First Song\n２. Second Song\n3.\u3000Third Song\n"
                             "4\u3000\u3000Fourth Song")
        << "01:First Song 02:Second Song 03:Third Song 04:Fourth Song";
    // Two runs of three are found, 1 to 3 and 8 to 10, and the earlier is kept. The next row shows
    // that 8 to 10 survives when it stands alone.
    QTest::newRow("full-width zero and two digits")
        << QString::fromUtf8("０. Intro\n２） B\n３ - C\n\n８. H\n９. I\n１０. J")
        << "01:Intro 02:B 03:C";
    QTest::newRow("full-width numbers above nine")
        << QString::fromUtf8("８. H\n９. I\n１０. J") << "08:H 09:I 10:J";
    QTest::newRow("no-break spaces")
        << QString::fromUtf8("1 -\u00A0A\n#2\u00A0B\nTrack\u00A03\u00A0C\nM-4\u00A0D")
        << "01:A 02:B 03:C 04:D";
}

void TestPageParser::numbered_lines() {
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(numbers(_extract_tracks(text, QString())), expected);
}

void TestPageParser::validates_sequence_data() {
    QTest::addColumn<QList<int>>("in");
    QTest::addColumn<QList<int>>("out");
    // The longest consecutive run is kept: 1, 2 breaks off at the second 1, and the run of five
    // from there wins.
    QTest::newRow("restart") << QList<int>{1, 2, 1, 2, 3, 4, 5} << QList<int>{1, 2, 3, 4, 5};
    QTest::newRow("starts above three") << QList<int>{5, 6, 7, 8} << QList<int>{5, 6, 7, 8};
    QTest::newRow("earliest of equal runs") << QList<int>{1, 2, 3, 1, 2, 3} << QList<int>{1, 2, 3};
    // A run of two is too short to be trusted over the rest, so the input comes back whole. Three
    // in a row is enough, as the row above shows.
    QTest::newRow("too short") << QList<int>{1, 2, 9} << QList<int>{1, 2, 9};
}

void TestPageParser::validates_sequence() {
    QFETCH(QList<int>, in);
    QFETCH(QList<int>, out);
    QCOMPARE(_validate_track_sequence(entries(in)), entries(out));
}

void TestPageParser::longest_candidate_wins() {
    QString lines;
    QString ten_items;
    for (int i = 1; i <= 10; ++i) {
        lines += QStringLiteral("%1. Line %1\n").arg(i);
        ten_items += QStringLiteral("<li>Item %1</li>").arg(i);
    }
    const QString twelve = "<ol>" + ten_items + "<li>Item 11</li><li>Item 12</li></ol>";
    // Twelve list items beat ten text lines. In the check below both sides have ten, and the tie
    // goes to the text lines.
    QCOMPARE(_extract_tracks(lines, twelve).size(), 12);
    QCOMPARE(_extract_tracks(lines, "<OL>" + ten_items + "</OL>").at(0).title,
             QStringLiteral("Line 1"));
}

void TestPageParser::ordered_list_titles_trimmed_after_decoding() {
    // The spaces exist only as references here, so trimming before decoding would leave them in
    // the titles. 12288 is the decimal form of 0x3000, the ideographic space.
    const QString list = QStringLiteral(
        "<ol><li>One&#160;</li><li>&nbsp;Two</li><li>&#x3000;Three&#12288;</li></ol>");
    QCOMPARE(numbers(_extract_tracks(QString(), list)), QStringLiteral("01:One 02:Two 03:Three"));
}

void TestPageParser::ordered_list_counts_every_item() {
    // The blank second item yields no track but keeps its place, hence no 02 in the result.
    // Numbers written inside the items are stripped from the titles, and the shorter second list
    // adds nothing.
    const QString list = QStringLiteral(
        "<ol><li>1. One</li><li> </li><li>3) Three</li><li>04 - Four</li></ol><ol><li>a</li>"
        "<li>b</li></ol>");
    QCOMPARE(numbers(_extract_tracks(QString(), list)), QStringLiteral("01:One 03:Three 04:Four"));
}

void TestPageParser::halves_doubled_list() {
    // Numbers starting above 3 pass the sequence check unchanged, so the repeat reaches the
    // doubled-list rule.
    ParseResult r;
    QString error;
    QVERIFY(_parse_content("5. A\n6. B\n7. C\n5. A\n6. B\n7. C", QString(), &r, &error));
    QCOMPARE(numbers(r.tracks), QStringLiteral("05:A 06:B 07:C"));
    // One differing title in the second half is enough to keep all six tracks. The result object
    // still holds three tracks from the call above, so six also shows that a parse replaces the
    // old list.
    QVERIFY(_parse_content("5. A\n6. B\n7. C\n5. A\n6. B\n7. D", QString(), &r, &error));
    QCOMPARE(r.tracks.size(), 6);
    QVERIFY(_parse_content("5. A\n6. B\n5. A\n6. B", QString(), &r, &error));
    QCOMPARE(r.tracks.size(), 4); // fewer than six entries are never halved
}

QTEST_APPLESS_MAIN(TestPageParser)
#include "test_page_parser.moc"
