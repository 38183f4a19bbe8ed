/*
 * Turns album pages into JSON through web_parse_to_json() and compares the result, first for saved
 * pages and then for generated ones with thousands of unclosed or nested tags. The address passed
 * along can decide which parser reads the page; when it is empty, the page itself decides. A page
 * that cannot be read gives an empty object and an error text, and the tests tell success from
 * failure by that.
 */
#include "web/web_parse_json.h"

#include "fixtures.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

namespace {

// Fixtures are decoded as UTF-8 here because the parser takes text, not bytes.
QString page(const QString& name) {
    return QString::fromUtf8(fixtures::read(fixtures::path(QStringLiteral("web/") + name)));
}

} // namespace

class TestWebParseJson : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void wikipedia_article_as_json();
    void shop_page_as_json();
    void address_chooses_parser();
    void failure_gives_error();
    void hostile_pages_data();
    void hostile_pages();
};

void TestWebParseJson::wikipedia_article_as_json() {
    QString error;
    // No address is given, so the wikipedia parser must be picked from the page's own content.
    const QJsonObject out = web_parse_to_json(page("en_multidisc_album.html"), QString(), &error);
    const QJsonObject expected = QJsonDocument::fromJson(R"({
        "parser": "wikipedia", "albumartist": "Orla Vey", "artist": "Orla Vey",
        "album": "Night Cartography", "date": "2011", "genre": "Synth-pop, ambient",
        "composer": "Orla Vey",
        "tracks": [["01", "Meridian"], ["02", "Contour Lines"], ["03", "Polaris"],
                   ["04", "Dead Reckoning"], ["05", "Isobars"]]})")
                                     .object();
    // The whole object is compared, so an extra or missing key fails the test; the order of the
    // keys does not matter.
    QCOMPARE(out, expected);
    QVERIFY(error.isEmpty());
}

void TestWebParseJson::shop_page_as_json() {
    QString error;
    const QJsonObject out = web_parse_to_json(page("shop_jsonld.html"),
                                              QStringLiteral("https://shop.example/p/1"), &error);
    QCOMPARE(out.value("parser").toString(), QStringLiteral("page"));
    // The key must be present and hold null, which means no genre was given. A genre given as
    // empty is an empty string instead, as address_chooses_parser() shows.
    QVERIFY(out.contains("genre"));
    QVERIFY(out.value("genre").isNull());
    QCOMPARE(out.value("album").toString(), QStringLiteral("Paper Satellites"));
    QCOMPARE(out.value("tracks").toArray().size(), 12);
    // Index 11 is the last of the twelve tracks. A track is a pair of strings, so its number is
    // "12" and not the integer 12.
    QCOMPARE(out.value("tracks").toArray().at(11).toArray(), (QJsonArray{"12", "Splashdown"}));
}

// The same source is parsed twice: without an address it goes to the page parser, with a Wikipedia
// address to the wikipedia one.
void TestWebParseJson::address_chooses_parser() {
    const QString source = page("ja_lead_ordered_list.html");
    QString error;
    QCOMPARE(web_parse_to_json(source, QString(), &error).value("parser").toString(),
             QStringLiteral("page"));
    const QJsonObject wiki = web_parse_to_json(
        source, QStringLiteral("https://ja.wikipedia.org/wiki/%E9%A2%A8"), &error);
    QCOMPARE(wiki.value("parser").toString(), QStringLiteral("wikipedia"));
    QCOMPARE(wiki.value("artist").toString(), QString::fromUtf8("白石ミオ"));
    // toString() returns an empty string for null as well, so the isNull() check on the next line
    // is what tells the two apart.
    QCOMPARE(wiki.value("genre").toString(), QString()); // given, though empty
    QVERIFY(!wiki.value("genre").isNull());
}

void TestWebParseJson::failure_gives_error() {
    QString error;
    // The script names a type but holds no album name, artist or track, so there is nothing to
    // return.
    const QJsonObject out = web_parse_to_json(
        "<script type=\"application/ld+json\">{\"@type\": [\"MusicAlbum\"]}</script>", QString(),
        &error);
    QVERIFY(out.isEmpty());
    QVERIFY(!error.isEmpty());
}

// Pages built to make careless patterns retry from every tag to the end of the page. They
// must parse (the benchmark reports how fast) and still give the sane part of the answer.
void TestWebParseJson::hostile_pages_data() {
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("album");
    QTest::addColumn<int>("tracks");
    const QString wiki = QStringLiteral("https://en.wikipedia.org/wiki/X");
    const QString head = QStringLiteral("<title>Kept (album) - Wikipedia</title>");
    // repeated() applies only to the literal it is called on, so the title appears once before
    // 5000 tables. The album still comes from that title, while cells in tables that never close
    // give no tracks.
    QTest::newRow("unclosed tables")
        << head + QStringLiteral("<table class=\"tracklist\"><tr><td>1</td>").repeated(5000) << wiki
        << "Kept" << 0;
    QTest::newRow("unclosed rows and cells")
        << head + QStringLiteral("<table class=\"tracklist\">") +
               QStringLiteral("<tr><th>1<td>\"x\"<td>y").repeated(5000) + "</table>"
        << wiki << "Kept" << 0;
    // Here the rows and the number cells do close and only the title cells stay open, which still
    // must give no track.
    QTest::newRow("closed rows, unclosed cells")
        << head + QStringLiteral("<table class=\"tracklist\">") +
               QStringLiteral("<tr><th>1.</th><td>\"x\"<td>y</tr>").repeated(5000) + "</table>"
        << wiki << "Kept" << 0;
    // The objects are balanced but nested 20000 deep. The album expected is the og:title, not
    // anything from the script.
    QTest::newRow("deep json-ld")
        << QStringLiteral("<meta property=\"og:title\" content=\"OG\">"
                          "<script type=\"application/ld+json\">") +
               QStringLiteral("{\"@type\":\"MusicAlbum\",\"a\":").repeated(20000) + "1" +
               QStringLiteral("}").repeated(20000) + "</script>"
        << ""
        << "OG" << 0;
    // The repeated piece is 11 characters long, so the title has about 1.1 million. Everything
    // from the first bracket on is dropped, which leaves "x".
    QTest::newRow("million character title")
        << "<title>" + QStringLiteral("x (album) (").repeated(100000) + "album)</title>" << wiki
        << "x" << 0;
    // Nothing usable is left, yet the parse must succeed: the object is not empty, only its album
    // and tracks are.
    QTest::newRow("unclosed metas and scripts")
        << QStringLiteral("<meta property=\"og:title\" content=a").repeated(5000) +
               QStringLiteral("<script type=\"application/ld+json\">{").repeated(5000) +
               QStringLiteral("<ol><li>1. a").repeated(5000)
        << ""
        << "" << 0;
}

void TestWebParseJson::hostile_pages() {
    QFETCH(QString, source);
    QFETCH(QString, address);
    QFETCH(QString, album);
    QFETCH(int, tracks);
    QString error;
    const QJsonObject out = web_parse_to_json(source, address, &error);
    // An empty object means failure, so this comes first and prints the parser's error.
    QVERIFY2(!out.isEmpty(), qPrintable(error));
    QCOMPARE(out.value("album").toString(), album);
    QCOMPARE(out.value("tracks").toArray().size(), tracks);
}

// Parsing works on strings alone, so no application object is created.
QTEST_APPLESS_MAIN(TestWebParseJson)
#include "test_web_parse_json.moc"
