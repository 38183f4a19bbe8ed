/*
 * Feeds Wikipedia articles to _parse_wikipedia() and checks the fields it returns. Four saved
 * articles are compared in full; the other tests build tiny pages with article() so that one
 * source, such as the page title, the infobox or the lead paragraph, decides the field under test.
 * The artist is taken from the infobox before the lead paragraph, and the composer depends on the
 * artist in turn. _split_artist_name(), which separates Japanese and Latin spellings, is also
 * tested directly.
 */
#include "web/wikipedia_parser.h"

#include "fixtures.h"

#include <QtTest>

using namespace web;

namespace {

QString page(const QString& name) {
    return QString::fromUtf8(fixtures::read(fixtures::path(QStringLiteral("web/") + name)));
}

// Joins the tracks into one string, so a mismatch prints the whole list at once.
QString tracks_text(const ParsedTracks& tracks) {
    QStringList parts;
    for (const ParsedTrack& t : tracks)
        parts.append(t.number + QLatin1Char(' ') + t.title);
    return parts.join(QLatin1String(" | "));
}

// Both values go into a single arg() call, so a "%1" or "%2" inside the title would not be
// replaced a second time.
QString article(const QString& title, const QString& body) {
    return QStringLiteral("<html><head><title>%1</title></head><body>%2</body></html>")
        .arg(title, body);
}

} // namespace

// Qt Test pairs each slot with the one named the same plus "_data" and runs it once for every row
// added there.
class TestWikipediaParser : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void reads_article_fixtures_data();
    void reads_article_fixtures();
    void album_from_page_title_data();
    void album_from_page_title();
    void artist_from_infobox_header_data();
    void artist_from_infobox_header();
    void artist_from_lead_paragraph_data();
    void artist_from_lead_paragraph();
    void year_and_genre_from_infobox_data();
    void year_and_genre_from_infobox();
    void composer_is_most_credited_writer_without_artist();
    void splits_artist_name_data();
    void splits_artist_name();
};

void TestWikipediaParser::reads_article_fixtures_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("fields"); // albumartist, artist, album, date, genre, composer
    QTest::addColumn<QString>("tracks");
    // A name in one script is not split, so albumartist and artist are equal here.
    QTest::newRow("sides, writers, bonus table")
        << "en_sides_album.html"
        << QStringList{"The Tidewater Lanterns",
                       "The Tidewater Lanterns",
                       "Harbour Lights",
                       "1999",
                       "Folk rock, sea shanty, chamber pop",
                       "The Tidewater Lanterns"}
        << "01 Low Tide | 02 Rope & Anchor | 03 The Lamplighter (instrumental) | "
           "04 Saltwater Hymn | 05 Gulls | 06 Harbour Lights | 07 Fog Bell | 08 North Pier | "
           "09 Homeward";
    QTest::newRow("discs, second edition")
        << "en_multidisc_album.html"
        << QStringList{"Orla Vey", "Orla Vey",           "Night Cartography",
                       "2011",     "Synth-pop, ambient", "Orla Vey"}
        << "01 Meridian | 02 Contour Lines | 03 Polaris | 04 Dead Reckoning | 05 Isobars";
    // The artist is known in both scripts: the Latin spelling becomes albumartist, while the
    // Japanese one becomes artist and also composer.
    QTest::newRow("japanese infobox, bonus heading")
        << "ja_album.html" << QStringList{"Nagi Shiomi",
                                          QString::fromUtf8("潮見ナギ"),
                                          QString::fromUtf8("青い灯台"),
                                          "2003",
                                          QString::fromUtf8("J-POP, ロック"),
                                          QString::fromUtf8("潮見ナギ")}
        << QString::fromUtf8("01 灯台守 | 02 夜の航路 | 03 波止場にて | 04 青い灯台");
    // Date and genre are expected as empty strings. The genre must still be set, since
    // reads_article_fixtures() requires a value in every row.
    QTest::newRow("japanese lead, ordered lists")
        << "ja_lead_ordered_list.html" << QStringList{QString::fromUtf8("白石ミオ"),
                                                      QString::fromUtf8("白石ミオ"),
                                                      QString::fromUtf8("風の手紙"),
                                                      "",
                                                      "",
                                                      QString::fromUtf8("白石ミオ")}
        << QString::fromUtf8(
               "01 風の手紙 | 02 Blue Letter (English version) | 03 夕凪 | 04 さよならの駅");
}

void TestWikipediaParser::reads_article_fixtures() {
    QFETCH(QString, file);
    QFETCH(QStringList, fields);
    QFETCH(QString, tracks);
    const ParseResult r = _parse_wikipedia(page(file));
    // genre is an optional and is dereferenced on the next line, which would be undefined if it
    // held nothing.
    QVERIFY(r.genre.has_value());
    // The order of this list must match the order of the fields column.
    QCOMPARE((QStringList{r.albumartist, r.artist, r.album, r.date, *r.genre, r.composer}), fields);
    QCOMPARE(tracks_text(r.tracks), tracks);
}

void TestWikipediaParser::album_from_page_title_data() {
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("album");
    // Two things are cut: the site name at the end, and a bracketed qualifier if it says album or
    // single. Other qualifiers, such as film or song, are part of the name and stay.
    QTest::newRow("album qualifier") << "Name (album) - Wikipedia"
                                     << "Name";
    QTest::newRow("film stays") << "Name (2005 film) - Wikipedia"
                                << "Name (2005 film)";
    QTest::newRow("song stays") << "Name (song)"
                                << "Name (song)";
    QTest::newRow("single") << "Name (Single)"
                            << "Name";
    // The cut starts at the first bracket, not at the one that says album, so "(Other)" goes as
    // well.
    QTest::newRow("nested") << "Name (Other) (album)"
                            << "Name";
    // The word may stand after a year and in capitals; the case is ignored.
    QTest::newRow("year album") << "Name (2005 ALBUM) - Wikipedia"
                                << "Name";
    // Full-width brackets and the Japanese word for album count like their Latin forms.
    QTest::newRow("japanese") << QString::fromUtf8("名前 （アルバム） - Wikipedia")
                              << QString::fromUtf8("名前");
    QTest::newRow("markup and references") << "<i>A &amp; B</i> - Wikipedia"
                                           << "A & B";
    // The site name is cut only when nothing but the rest of its own line follows. With another
    // line after it, the title stays whole.
    QTest::newRow("line break after") << "Name - Wikipedia\nmore"
                                      << "Name - Wikipedia\nmore";
    // The cut begins at the dash before Wikipedia and takes the rest of the line, so the earlier
    // dash between A and B survives.
    QTest::newRow("first dash") << "A - B - Wikipedia, the free encyclopedia"
                                << "A - B";
}

void TestWikipediaParser::album_from_page_title() {
    QFETCH(QString, title);
    QFETCH(QString, album);
    // The body is empty, so the album can come only from the title.
    QCOMPARE(_parse_wikipedia(article(title, QString())).album, album);
}

void TestWikipediaParser::artist_from_infobox_header_data() {
    QTest::addColumn<QString>("rows");
    QTest::addColumn<QString>("artist");
    // A row with no artist in it, used to push the interesting row further down the infobox.
    const QString filler = QStringLiteral("<tr><td>x</td></tr>");
    // The alias in brackets is dropped and the leading "the" gets a capital.
    QTest::newRow("by with alias")
        << "<tr><td>Studio album by <a>the Example Band</a> (as Example)</td></tr>"
        << "The Example Band";
    QTest::newRow("EP") << "<tr><td>EP by Someone</td></tr>"
                        << "Someone";
    // Four fillers put the artist in the fifth row, the last one that is searched.
    QTest::newRow("fifth row") << filler.repeated(4) + "<tr><td>Live album by Fifth</td></tr>"
                               << "Fifth";
    // With five fillers the artist sits in the sixth row, which is not read, so the name comes
    // from the lead paragraph that artist_from_infobox_header() adds.
    QTest::newRow("sixth row ignored")
        << filler.repeated(5) + "<tr><td>Live album by Sixth</td></tr>"
        << "Lead Person";
    // In Japanese the name stands before の and the kind of release after it, the reverse of
    // "single by".
    QTest::newRow("japanese") << QString::fromUtf8("<tr><td>山田 の <a>シングル</a></td></tr>")
                              << QString::fromUtf8("山田");
}

void TestWikipediaParser::artist_from_infobox_header() {
    QFETCH(QString, rows);
    QFETCH(QString, artist);
    // The lead paragraph names a different person on purpose: any other result must have come from
    // the infobox. The second class on the table must not keep it from being recognised.
    const QString body = QStringLiteral("<table class=\"infobox vevent\">") + rows +
                         QStringLiteral("</table><p>X is the debut album by Lead Person, "
                                        "released in 2001.</p>");
    QCOMPARE(_parse_wikipedia(article("T", body)).artist, artist);
}

void TestWikipediaParser::artist_from_lead_paragraph_data() {
    QTest::addColumn<QString>("paragraphs");
    QTest::addColumn<QString>("artist");
    // The words that describe the artist, "English rock band", are left out of the name, and "the"
    // is capitalised as in the infobox.
    QTest::newRow("by clause with role words")
        << "<p>X is the second studio album by English rock band the Example Band, released in "
           "1970.</p>"
        << "The Example Band";
    QTest::newRow("possessive inside This") << "<p>This is Example's debut album on a label.</p>"
                                            << "is Example";
    // The first paragraph has a by clause too, but is too short to be taken as the lead, so the
    // search goes on to the next.
    QTest::newRow("short paragraph skipped")
        << "<p>Short album by X</p><p>Y is a live album by Long Enough Name.</p>"
        << "Long Enough Name";
    // Only a plain <p> is read. One with attributes is passed over, and the artist stays empty.
    QTest::newRow("paragraph with attributes ignored")
        << "<p class=\"x\">Y is a live album by Hidden Person.</p>"
        << "";
    // The name ends before が, and the role ロックバンド in front of the middle dot is not part of it.
    QTest::newRow("ga rule after brackets")
        << QString::fromUtf8(
               "<p>『作品』は、ロックバンド・青空楽団が1999年に発表したアルバムである。</p>")
        << QString::fromUtf8("青空楽団");
    // The first candidate would be the country 日本, which is refused; the name is found after the
    // role word バンド instead.
    QTest::newRow("country word refused, role word")
        << QString::fromUtf8("<p>『作品』は、日本のバンド、青空楽団の2作目のアルバムである。</p>")
        << QString::fromUtf8("青空楽団");
    // Nothing separates the name from the count 3作目, so it must end where the digit begins, and it
    // must not take in the verb before it.
    QTest::newRow("no rule with ordinal")
        << QString::fromUtf8("<p>『作品』は、2010年にデビューした青空楽団3作目のアルバム。</p>")
        << QString::fromUtf8("青空楽団");
    QTest::newRow("dot rule") << QString::fromUtf8(
                                     "<p>『作品』は、のちに、人々・赤井が歌った楽曲である。</p>")
                              << QString::fromUtf8("赤井");
}

void TestWikipediaParser::artist_from_lead_paragraph() {
    QFETCH(QString, paragraphs);
    QFETCH(QString, artist);
    // There is no infobox on this page, so the lead paragraph is the only source for the artist.
    QCOMPARE(_parse_wikipedia(article("T", paragraphs)).artist, artist);
}

void TestWikipediaParser::year_and_genre_from_infobox_data() {
    QTest::addColumn<QString>("rows");
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("genre");
    // Only the year is kept from the date. Reference marks go, whether plain or inside <sup>, and
    // the empty list item adds no stray comma.
    QTest::newRow("released and list")
        << "<tr><th>Released</th><td>12 March 1999</td></tr><tr><th>Genre</th><td><ul><li>Rock "
           "[1]</li><li><a>Pop</a><sup>[2]</sup></li><li> Jazz[3] </li><li></li></ul></td></tr>"
        << "1999"
        << "Rock, Pop, Jazz";
    // The year is found although other text comes before it. There is no genre row, so the genre
    // is empty.
    QTest::newRow("japanese month")
        << QString::fromUtf8("<tr><th>リリース</th><td>全世界 2003年6月</td></tr>") << "2003"
        << "";
    // Both <br/> and a line break separate genres, and the blank line between them does not
    // produce an empty one.
    QTest::newRow("line breaks") << "<tr><th>Genre</th><td>Rock<br/>Pop\n  \nJazz[7]</td></tr>"
                                 << ""
                                 << "Rock, Pop, Jazz";
    // Labels match in any case, and the second row replaces 1990. The digits 1234 inside the style
    // block look like a year and must not be taken for one.
    QTest::newRow("later row wins, scripts ignored")
        << "<tr><th>Released</th><td>1990</td></tr><tr><th>released</th><td><style>x{1234}"
           "</style>May 1991</td></tr>"
        << "1991"
        << "";
    QTest::newRow("label must be exact") << "<tr><th>Released on</th><td>1990</td></tr>"
                                         << ""
                                         << "";
}

void TestWikipediaParser::year_and_genre_from_infobox() {
    QFETCH(QString, rows);
    QFETCH(QString, date);
    QFETCH(QString, genre);
    const ParseResult r = _parse_wikipedia(
        article("T", QStringLiteral("<table class=\"infobox\">") + rows + "</table>"));
    QCOMPARE(r.date, date);
    // value_or() makes a missing genre differ from an empty one, so the rows that expect "" also
    // require the genre to be set.
    QCOMPARE(r.genre.value_or(QStringLiteral("<none>")), genre);
}

// The cell before the length names the writer. Ann and Bob have two tracks each, and Ann, whose
// credit comes first in the table, is expected. The empty length in the last row must not cost her
// that credit.
void TestWikipediaParser::composer_is_most_credited_writer_without_artist() {
    const QString table = QStringLiteral(
        "<table class=\"tracklist\"><tr><th>1</th><td>A</td><td>Ann</td><td>3:00</td></tr>"
        "<tr><th>2</th><td>B</td><td>Bob</td><td>3:00</td></tr>"
        "<tr><th>3</th><td>C</td><td>Bob</td><td>3:00</td></tr>"
        "<tr><th>4</th><td>D</td><td>Ann</td><td></td></tr></table>");
    QCOMPARE(_parse_wikipedia(article("T", table)).composer, QStringLiteral("Ann"));
    const QString with_artist =
        table + QStringLiteral("<p>X is the first album by Carla Dee, released in 2001.</p>");
    // Once an artist is known, that name is the composer, whatever the table's credits say.
    QCOMPARE(_parse_wikipedia(article("T", with_artist)).composer, QStringLiteral("Carla Dee"));
}

void TestWikipediaParser::splits_artist_name_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("albumartist");
    QTest::addColumn<QString>("artist");
    // The Latin part goes to albumartist and the Japanese part to artist, whichever comes first in
    // the name.
    QTest::newRow("japanese first")
        << QString::fromUtf8("漢字 Kanji Name") << "Kanji Name" << QString::fromUtf8("漢字");
    QTest::newRow("latin first") << QString::fromUtf8("Kanji 漢字") << "Kanji"
                                 << QString::fromUtf8("漢字");
    // A split needs a space where the script changes. Without one, both results are the whole
    // name.
    QTest::newRow("no space") << QString::fromUtf8("漢字Kanji") << QString::fromUtf8("漢字Kanji")
                              << QString::fromUtf8("漢字Kanji");
    // The ideographic space lies between two Japanese words, so it stays in the name; the split
    // happens at the later space before the Latin part.
    QTest::newRow("ideographic space") << QString::fromUtf8("山田　太郎 Taro Yamada")
                                       << "Taro Yamada" << QString::fromUtf8("山田　太郎");
    QTest::newRow("one script") << "Plain Name"
                                << "Plain Name"
                                << "Plain Name";
    // The script changes twice here, so no single cut separates the two spellings and the name is
    // left whole.
    QTest::newRow("scripts interleaved")
        << QString::fromUtf8("漢字 Kanji 字") << QString::fromUtf8("漢字 Kanji 字")
        << QString::fromUtf8("漢字 Kanji 字");
    QTest::newRow("empty") << ""
                           << ""
                           << "";
}

void TestWikipediaParser::splits_artist_name() {
    QFETCH(QString, name);
    QFETCH(QString, albumartist);
    QFETCH(QString, artist);
    // The pair is ordered albumartist first, then artist.
    const auto split = _split_artist_name(name);
    QCOMPARE(split.first, albumartist);
    QCOMPARE(split.second, artist);
}

QTEST_APPLESS_MAIN(TestWikipediaParser)
#include "test_wikipedia_parser.moc"
