// The pure half of the Wikipedia search: which edition first, which queries, how results are
// scored and how addresses are spelled. No network.

#include "web/wikipedia_search.h"

#include "fixtures.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

using namespace web;

// The cases compare exact strings and scores, so a change to a weight, a query word or an encoding
// rule in the search code has to be matched in the tables here.
class TestSearchLogic : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void languages_data();
    void languages();
    void queries_data();
    void queries();
    void percent_encoding_data();
    void percent_encoding();
    void search_url_spells_the_query_string();
    void article_addresses_data();
    void article_addresses();
    void scores_data();
    void scores();
    void best_result_data();
    void best_result();
    void best_result_of_realistic_answers();
};

void TestSearchLogic::languages_data() {
    QTest::addColumn<QString>("artist");
    QTest::addColumn<QString>("album");
    QTest::addColumn<QString>("first");
    QTest::newRow("latin") << "Harlowen"
                           << "Truth"
                           << "en";
    QTest::newRow("accented latin") << "Zoé"
                                    << "Café"
                                    << "en";
    QTest::newRow("kanji album") << ""
                                 << "真実"
                                 << "ja";
    // One Japanese character in either field is enough to put the Japanese edition first; the
    // other field may be entirely Latin.
    QTest::newRow("kana artist, latin album") << "ハーロウェン"
                                              << "Truth"
                                              << "ja";
    // The ranges begin no later than the ideographic space at U+3000, so a field with nothing but
    // that space already counts as Japanese.
    QTest::newRow("ideographic space") << QString(QChar(0x3000)) << "Truth"
                                       << "ja";
    QTest::newRow("full-width latin") << "" << QString(QChar(0xFF34)) + "ruth"
                                      << "ja";
    QTest::newRow("half-width katakana") << "" << QString(QChar(0xFF76)) << "ja";
    // U+AC00 is the first Hangul syllable. Text outside the Japanese ranges falls back to English
    // first, as accented Latin does.
    QTest::newRow("hangul is not in the ranges") << "" << QString(QChar(0xAC00)) << "en";
}

void TestSearchLogic::languages() {
    QFETCH(QString, artist);
    QFETCH(QString, album);
    QFETCH(QString, first);
    const QStringList order = search_languages(artist, album);
    QCOMPARE(order.size(), 2);
    QCOMPARE(order.first(), first);
    // The edition not chosen first must still be present as the second choice, so the order
    // changes but neither edition is lost.
    QCOMPARE(order.last(), first == "en" ? QString("ja") : QString("en"));
}

void TestSearchLogic::queries_data() {
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("artist");
    QTest::addColumn<QString>("album");
    QTest::addColumn<QStringList>("expected");
    // Queries run from the narrowest to the broadest: with the word for album, without it, then
    // the album title alone. The order matters to a caller that stops at the first good answer.
    QTest::newRow("en with artist")
        << "en"
        << "Harlowen"
        << "Truth" << QStringList{"Harlowen Truth album", "Harlowen Truth", "Truth"};
    QTest::newRow("ja with artist")
        << "ja"
        << "ハーロウェン"
        << "真実" << QStringList{"ハーロウェン 真実 アルバム", "ハーロウェン 真実", "真実"};
    // Without an artist a single query remains. The word for album is not added, and no leading
    // space is left where the artist would stand.
    QTest::newRow("en album only") << "en"
                                   << ""
                                   << "Truth" << QStringList{"Truth"};
    QTest::newRow("ja album only") << "ja"
                                   << ""
                                   << "Truth" << QStringList{"Truth"};
}

void TestSearchLogic::queries() {
    QFETCH(QString, language);
    QFETCH(QString, artist);
    QFETCH(QString, album);
    QFETCH(QStringList, expected);
    QCOMPARE(search_queries(language, artist, album), expected);
}

void TestSearchLogic::percent_encoding_data() {
    QTest::addColumn<QString>("text");
    // Bytes that stay unescaped in addition to the unreserved ones. The values are wrapped in
    // QByteArray because a bare literal is streamed as QString, which does not match this column's
    // type.
    QTest::addColumn<QByteArray>("keep");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("unreserved and slash stay")
        << "Az09-._~/" << QByteArray("/") << QByteArray("Az09-._~/");
    QTest::newRow("space is %20, never +") << "a b" << QByteArray("/") << QByteArray("a%20b");
    // The percent sign is escaped too, so input is taken as plain text. A string that is already
    // encoded would be encoded twice.
    QTest::newRow("query delimiters")
        << "a&b=c+d?e#f%" << QByteArray("/") << QByteArray("a%26b%3Dc%2Bd%3Fe%23f%25");
    QTest::newRow("colon encoded in queries")
        << "AC/DC: Live" << QByteArray("/") << QByteArray("AC/DC%3A%20Live");
    // The same colon as in the row above, kept here only because the second argument lists it.
    // Article titles use it for a readable path.
    QTest::newRow("colon kept in titles")
        << "AC/DC:_Live" << QByteArray("/:") << QByteArray("AC/DC:_Live");
    // Escaping works on UTF-8 bytes, not characters: the first character takes three bytes and the
    // second two, giving five escapes.
    QTest::newRow("utf-8 bytes, upper-case hex")
        << "真é" << QByteArray("/") << QByteArray("%E7%9C%9F%C3%A9");
}

void TestSearchLogic::percent_encoding() {
    QFETCH(QString, text);
    QFETCH(QByteArray, keep);
    QFETCH(QByteArray, expected);
    QCOMPARE(percent_encode(text, keep), expected);
}

void TestSearchLogic::search_url_spells_the_query_string() {
    WikipediaSite site;
    // The ampersand in the query becomes %26; left bare, it would end srsearch and start a new
    // parameter. Comparing the encoded bytes also fixes the order of the parameters.
    QCOMPARE(search_url(site, "ja", "ハ 真実&x").toEncoded(),
             QByteArray("https://ja.wikipedia.org/w/api.php?action=query&list=search&format=json"
                        "&srlimit=10&srsearch=%E3%83%8F%20%E7%9C%9F%E5%AE%9F%26x"));
    // Scheme and host can be replaced, port included, which lets the same code address a local
    // server.
    site.scheme = "http";
    site.en_host = "127.0.0.1:8123";
    QCOMPARE(search_url(site, "en", "Harlowen Truth album").toEncoded(),
             QByteArray("http://127.0.0.1:8123/w/api.php?action=query&list=search&format=json"
                        "&srlimit=10&srsearch=Harlowen%20Truth%20album"));
}

void TestSearchLogic::article_addresses_data() {
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("expected");
    // Spaces become underscores before encoding, as in Wikipedia's own paths, and parentheses are
    // escaped.
    QTest::newRow("spaces and parentheses")
        << "en"
        << "Truth (Harlowen album)"
        << "https://en.wikipedia.org/wiki/Truth_%28Harlowen_album%29";
    QTest::newRow("slash and colon stay") << "en"
                                          << "AC/DC: Live at Area 7"
                                          << "https://en.wikipedia.org/wiki/AC/DC:_Live_at_Area_7";
    // A bare question mark would start the query and a bare hash the fragment, so the rest of the
    // title would drop out of the path.
    QTest::newRow("query characters cannot escape the path")
        << "en"
        << "What?#Now&Then"
        << "https://en.wikipedia.org/wiki/What%3F%23Now%26Then";
    QTest::newRow("japanese edition")
        << "ja"
        << "真実 (アルバム)"
        << "https://ja.wikipedia.org/wiki/"
           "%E7%9C%9F%E5%AE%9F_%28%E3%82%A2%E3%83%AB%E3%83%90%E3%83%A0%29";
}

void TestSearchLogic::article_addresses() {
    QFETCH(QString, language);
    QFETCH(QString, title);
    QFETCH(QString, expected);
    const QString address = article_address(WikipediaSite(), language, title);
    QCOMPARE(address, expected);
    // The address must survive the trip through QUrl unchanged and stay on the edition's host.
    const QUrl url(address);
    QCOMPARE(QString::fromLatin1(url.toEncoded()), expected);
    QCOMPARE(url.host(), WikipediaSite().host_for(language));
}

void TestSearchLogic::scores_data() {
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("snippet");
    QTest::addColumn<QString>("artist");
    QTest::addColumn<QString>("album");
    // The expected total. Comparing rows that differ in one feature shows that feature's weight:
    // "Truthful" scores 2, and 4 once the snippet contains "album", so that word in a snippet adds
    // 2.
    QTest::addColumn<int>("score");
    QTest::newRow("title equals album") << "Truth"
                                        << ""
                                        << ""
                                        << "Truth" << 20;
    QTest::newRow("equality ignores case") << "TRUTH"
                                           << ""
                                           << ""
                                           << "truth" << 20;
    // The word album in the qualifier lifts the score to 22, above the 20 of a bare exact title. A
    // qualifier without it, such as (EP), gives 18 in the best_result rows.
    QTest::newRow("album then (album)") << "Truth (album)"
                                        << ""
                                        << ""
                                        << "Truth" << 22;
    QTest::newRow("white space before paren is optional") << "Truth(album)"
                                                          << ""
                                                          << ""
                                                          << "Truth" << 22;
    QTest::newRow("full-width parenthesis") << "真実（アルバム）"
                                            << ""
                                            << ""
                                            << "真実" << 22;
    // This is 9 more than the 22 of "Truth (album)": the artist appears in the title and the
    // snippet, and the snippet also contains "album".
    QTest::newRow("artist in title and snippet") << "Truth (Harlowen album)"
                                                 << "by <b>Harlowen</b>, an album"
                                                 << "Harlowen"
                                                 << "Truth" << 31;
    QTest::newRow("album then a word") << "Truth Be Told"
                                       << ""
                                       << ""
                                       << "Truth" << 12;
    // A no-break space ends the album title just as a plain space does, hence 12. Were it read as
    // part of the word, the score would be the 2 of "Truthful".
    QTest::newRow("album then a no-break space") << QString("Truth") + QChar(0x00A0) + "Be"
                                                 << ""
                                                 << ""
                                                 << "Truth" << 12;
    QTest::newRow("album inside a longer word") << "Truthful"
                                                << ""
                                                << ""
                                                << "Truth" << 2;
    QTest::newRow("best score of 4") << "Truthful"
                                     << "an album list"
                                     << ""
                                     << "Truth" << 4;
    QTest::newRow("album elsewhere in title") << "The Truth"
                                              << ""
                                              << ""
                                              << "Truth" << 2;
    QTest::newRow("no album in title") << "Lies"
                                       << ""
                                       << ""
                                       << "Truth" << -10;
    // A disambiguation page lands 20 below the 18 of an ordinary qualifier, so even a weak match
    // such as "The Truth", at 2, ranks above it.
    QTest::newRow("disambiguation") << "Truth (disambiguation)"
                                    << ""
                                    << ""
                                    << "Truth" << -2;
    QTest::newRow("japanese disambiguation") << "真実 (曖昧さ回避)"
                                             << ""
                                             << ""
                                             << "真実" << -2;
    // Everything from the first opening to the last closing parenthesis counts as one qualifier,
    // so this scores 18 and not the 12 of a title that goes on with more words.
    QTest::newRow("qualifier spans to the last parenthesis") << "Truth (x) Live (y)"
                                                             << ""
                                                             << ""
                                                             << "Truth" << 18;
    // Tags split both words here. Only after they are removed do the artist and "album" match,
    // raising the -10 of a title without the album to -6.
    QTest::newRow("markup is removed before matching") << "Lies"
                                                       << "<span>Harl</span>owen al<i>bum</i>"
                                                       << "Harlowen"
                                                       << "Truth" << -6;
    // Empty brackets are not a tag, so "album" stays broken and adds nothing to the -10.
    QTest::newRow("empty angle brackets are text") << "Lies"
                                                   << "al<>bum"
                                                   << ""
                                                   << "Truth" << -10;
    // An empty string is contained in any text, so unguarded artist tests would add points here.
    // The score stays at the 20 of an exact title.
    QTest::newRow("no artist: artist tests do not apply") << "Truth"
                                                          << "Truth by nobody"
                                                          << ""
                                                          << "Truth" << 20;
}

void TestSearchLogic::scores() {
    QFETCH(QString, title);
    QFETCH(QString, snippet);
    QFETCH(QString, artist);
    QFETCH(QString, album);
    QFETCH(int, score);
    QCOMPARE(score_search_result(title, snippet, artist, album), score);
}

void TestSearchLogic::best_result_data() {
    QTest::addColumn<QByteArray>("results");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("score");
    QTest::newRow("empty") << QByteArray("[]") << -1 << 0;
    // The raw string needs the delimiter j, because the data contains a closing parenthesis
    // followed by a quote, which would end a plain raw string.
    QTest::newRow("album word wins over exact title")
        << QByteArray(R"j([{"title":"Truth"},{"title":"Truth (album)"}])j") << 1 << 22;
    QTest::newRow("tie goes to the earlier")
        << QByteArray(R"j([{"title":"Truth (EP)"},{"title":"Truth (song)"}])j") << 0 << 18;
    // The index counts positions in the array as received, including the four unusable items, so
    // the match is reported at 4 and not at 0.
    QTest::newRow("items that are not objects are harmless")
        << QByteArray(R"j([3,null,"Truth",{"title":7},{"title":"The Truth"}])j") << 4 << 2;
}

void TestSearchLogic::best_result() {
    QFETCH(QByteArray, results);
    QFETCH(int, index);
    QFETCH(int, score);
    const BestResult best =
        best_search_result(QJsonDocument::fromJson(results).array(), QString(), "Truth");
    QCOMPARE(best.index, index);
    // An index of -1 means that there was no result, and the score has no meaning then. The 0 in
    // the empty row only fills the column.
    if (index >= 0)
        QCOMPARE(best.score, score);
}

void TestSearchLogic::best_result_of_realistic_answers() {
    // Walks down to query.search in a stored answer. A missing key gives an empty array instead of
    // an error, so a wrong fixture shows up as a failed comparison below.
    const auto results = [](const QString& name) {
        return QJsonDocument::fromJson(fixtures::read(fixtures::path("web/search/" + name)))
            .object()["query"]
            .toObject()["search"]
            .toArray();
    };
    BestResult best = best_search_result(results("en_truth.json"), "Harlowen", "Truth");
    QCOMPARE(best.title, QString("Truth (Harlowen album)"));
    QCOMPARE(best.score, 31);
    best = best_search_result(results("ja_shinjitsu.json"), "ハーロウェン", "真実");
    QCOMPARE(best.title, QString("真実 (ハーロウェンのアルバム)"));
    // The same total as in the English case: the Japanese words for album and the artist's name in
    // kana earn the same points.
    QCOMPARE(best.score, 31);
    best = best_search_result(results("weak.json"), QString(), "Truth");
    QCOMPARE(best.score, 4);
    // The best of a weak set is still returned with its score, and comparing it with the minimum
    // is left to the caller. Lowering MIN_ACCEPTED_SCORE to 4 or less would let such a match
    // through and fail here.
    QVERIFY(best.score < MIN_ACCEPTED_SCORE);
}

// Creates a QCoreApplication without any GUI, so the cases run on a machine with no display.
QTEST_GUILESS_MAIN(TestSearchLogic)
#include "test_search_logic.moc"
