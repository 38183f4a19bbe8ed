// WebScrapeDialog's search and download against local servers standing in for the two
// Wikipedia editions and for other web sites.

#include "../web/local_http_server.h"
#include "model/audio_file.h"
#include "table_text.h"
#include "ui/web_scrape_dialog.h"

#include "fixtures.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>

// Drives the web scrape dialog end to end over real HTTP on the local machine. QtTest calls init()
// before a test row and cleanup() after it, so a row starts with three new servers and a site
// value naming two of them as the English and Japanese hosts. A test prepares routes or handlers,
// builds the dialog with that site, then clicks a button or calls the slot directly. It checks the
// status line, fields, track table and the requests the servers recorded. The checks follow with
// no waiting, so a fetch or search must be finished when its call returns.
Q_DECLARE_METATYPE(testweb::Response)

using testweb::LocalHttpServer;
using testweb::Request;
using testweb::Response;

namespace {

// An English article as the Wikipedia parser expects it, served from a host that is not
// Wikipedia: the track-list class alone must send it to that parser.
const QByteArray ARTICLE = R"html(<!DOCTYPE html>
<html><head><title>Truth (Harlowen album) - Wikipedia</title></head><body>
<table class="infobox vevent haudio"><tbody>
<tr><th colspan="2" class="infobox-above summary">Truth</th></tr>
<tr><td colspan="2" class="infobox-header description">Studio album by Harlowen</td></tr>
<tr><th scope="row" class="infobox-label">Released</th><td class="infobox-data">12 March 1998</td></tr>
<tr><th scope="row" class="infobox-label">Genre</th><td class="infobox-data"><ul><li>Rock</li><li>Pop</li></ul></td></tr>
</tbody></table>
<p><i><b>Truth</b></i> is the second studio album by English rock band Harlowen, released in 1998.</p>
<h2>Track listing</h2>
<table class="tracklist"><tbody>
<tr><th scope="col" class="tracklist-number-header">No.</th><th scope="col">Title</th><th scope="col" class="tracklist-length-header">Length</th></tr>
<tr><th scope="row">1.</th><td>"Opening"</td><td>3:15</td></tr>
<tr><th scope="row">2.</th><td>"Second Song"</td><td>4:05</td></tr>
<tr><th scope="row">3.</th><td>"Closing"</td><td>5:00</td></tr>
</tbody></table>
</body></html>
)html";

// A shop page for the other parser: OpenGraph title with the album in brackets, an ordered
// track list, and a Japanese title so the charset matters.
QByteArray shop_page() {
    // The markup names no charset, so the Japanese album title survives only if the reader settles
    // on UTF-8 from the response header or its own default.
    return QString(R"html(<html><head>
<meta property="og:title" content="Harlowen「真実」">
<meta property="og:type" content="music.album">
</head><body><h1>真実</h1>
<ol><li>Opening</li><li>Second Song</li><li>Closing</li></ol>
</body></html>
)html")
        .toUtf8();
}

QByteArray search_answer(const QString& name) {
    return fixtures::read(fixtures::path("web/search/" + name));
}

} // namespace

// QtTest finds the tests through the private slots and pairs a slot with the one of the same name
// ending in _data. The data slots run outside init() and cleanup(), so they must not touch the
// server pointers. That is why their rows hold paths, which the test bodies turn into full
// addresses.
class TestWebScrapeFetch : public QObject {
    Q_OBJECT

private:
    // Lives as long as the test object, unlike the servers and the site, which are renewed for
    // each row.
    fixtures::Workspace workspace;
    // The three servers are owned here through raw pointers: init() creates them and cleanup()
    // deletes them.
    LocalHttpServer* en = nullptr;
    LocalHttpServer* ja = nullptr;
    LocalHttpServer* pages = nullptr;
    // Tests that need another domain or timeout change this before they build their dialog.
    web::WikipediaSite site;

    // Returns count untagged files named f1.mp3, f2.mp3 and so on, copied into the workspace. A
    // count of 0 gives an empty list.
    std::vector<std::shared_ptr<AudioFile>> files(int count) {
        std::vector<std::shared_ptr<AudioFile>> list;
        for (int i = 1; i <= count; ++i)
            list.push_back(std::make_shared<AudioFile>(
                workspace.copy("untagged.mp3", QStringLiteral("f%1.mp3").arg(i))));
        return list;
    }

private Q_SLOTS:
    void init();
    void cleanup();
    void fetch_chooses_the_parser_data();
    void fetch_chooses_the_parser();
    void fetch_keeps_the_status_colour_and_blocks_itself();
    void fetch_failures_keep_the_fields_data();
    void fetch_failures_keep_the_fields();
    void fetch_with_an_empty_address_does_nothing();
    void address_without_scheme_is_named_as_typed();
    void count_warning_outlives_the_fetch();
    void search_finds_and_fetches_the_article();
    void search_without_album_asks_for_one();
    void search_outcomes_data();
    void search_outcomes();
};

void TestWebScrapeFetch::init() {
    en = new LocalHttpServer;
    ja = new LocalHttpServer;
    pages = new LocalHttpServer;
    // A fresh value drops the domain or timeout that an earlier row may have set.
    site = web::WikipediaSite();
    site.scheme = "http";
    // host() carries the port as well, so the servers must exist before the site can be filled in.
    site.en_host = en->host();
    site.ja_host = ja->host();
    // These two pages are there for every test. A path with no route is answered with 404, which
    // the "not found" row relies on.
    pages->route("/article", Response::ok(ARTICLE));
    pages->route("/shop", Response::ok(shop_page()));
}

void TestWebScrapeFetch::cleanup() {
    delete en;
    delete ja;
    delete pages;
}

void TestWebScrapeFetch::fetch_chooses_the_parser_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("domain");
    QTest::addColumn<QString>("albumartist");
    QTest::addColumn<QString>("album");
    QTest::addColumn<QString>("genre");
    QTest::addColumn<QStringList>("titles");
    const QStringList three{"Opening", "Second Song", "Closing"};
    // The two list items of the infobox, Rock and Pop, come out as one text joined by a comma and
    // a space.
    QTest::newRow("track-list class: Wikipedia parser") << "/article"
                                                        << "wikipedia.org"
                                                        << "Harlowen"
                                                        << "Truth"
                                                        << "Rock, Pop" << three;
    // The page parser gives no genre, so the field keeps what it held.
    QTest::newRow("other page: page parser") << "/shop"
                                             << "wikipedia.org"
                                             << "Harlowen"
                                             << "真実"
                                             << "kept" << three;
    // On the Wikipedia domain even a shop page goes to the Wikipedia parser, which finds no
    // title, infobox or track list in it, and always gives a genre.
    QTest::newRow("Wikipedia domain: Wikipedia parser") << "/shop"
                                                        << "127.0.0.1"
                                                        << ""
                                                        << ""
                                                        << "" << QStringList{};
}

void TestWebScrapeFetch::fetch_chooses_the_parser() {
    QFETCH(QString, path);
    QFETCH(QString, domain);
    QFETCH(QString, albumartist);
    QFETCH(QString, album);
    QFETCH(QString, genre);
    QFETCH(QStringList, titles);
    site.domain = domain;
    WebScrapeDialog dialog({}, nullptr, site);
    // A marker that shows whether the fetch wrote to the genre field or left it alone.
    dialog.common_inputs["Genre"]->setText("kept");
    // The blanks around the address must be trimmed before it is used.
    dialog.url_input->setText("  " + pages->url(path) + " ");

    dialog.fetch_btn->click();

    // The dialog holds no files, so three tracks against none must not raise the count warning.
    QCOMPARE(dialog.status_label->text(),
             QString("Fetched successfully. Review and edit before applying."));
    QCOMPARE(dialog.common_inputs["AlbumArtist"]->text(), albumartist);
    QCOMPARE(dialog.common_inputs["Album"]->text(), album);
    QCOMPARE(dialog.common_inputs["Genre"]->text(), genre);
    QCOMPARE(column(dialog.track_table, 1), titles);
    // Track numbers are written with two digits. The expected list is cut to the number of titles:
    // three titles give 01, 02, 03 and no titles give an empty table.
    QCOMPARE(column(dialog.track_table, 0), (QStringList{"01", "02", "03"}).mid(0, titles.size()));
    // Applying is allowed even after the row in which nothing was found on the page.
    QVERIFY(dialog.apply_btn->isEnabled());
    // One click makes one request. The page is not loaded a second time after its parser is
    // chosen.
    QCOMPARE(pages->requests().size(), 1);
    QCOMPARE(pages->requests().first().headers.value("user-agent"),
             QByteArray("Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36"));
}

// The handler runs in the middle of fetch_page(), which makes it the place to see the state the
// user sees during the wait.
void TestWebScrapeFetch::fetch_keeps_the_status_colour_and_blocks_itself() {
    WebScrapeDialog dialog({}, nullptr, site);
    QStringList seen; // the dialog as it stands while the server is being asked
    pages->set_handler([&](const Request&) {
        // Two entries are added per request, so the comparison with exactly two texts below also
        // proves that the page was asked for once.
        seen << dialog.status_label->text()
             << (dialog.fetch_btn->isEnabled() ? "fetch enabled" : "fetch disabled");
        return Response::ok(shop_page());
    });
    // Set beforehand to show that neither the "Fetching..." text nor the success text changes the
    // colour. A search depends on this to keep its own colour through the fetch it starts.
    dialog.status_label->setStyleSheet("color: #060;");
    dialog.url_input->setText(pages->url("/any"));

    dialog.fetch_page();

    QCOMPARE(seen, (QStringList{"Fetching...", "fetch disabled"}));
    QVERIFY(dialog.fetch_btn->isEnabled());
    QCOMPARE(dialog.status_label->styleSheet(), QString("color: #060;"));
}

// The second column is a piece of the expected message, since the full text can contain the port,
// which differs between runs.
void TestWebScrapeFetch::fetch_failures_keep_the_fields_data() {
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("error_part");
    QTest::newRow("not found") << "/missing"
                               << "404";
    QTest::newRow("server error") << "/broken"
                                  << "500";
    QTest::newRow("unknown charset") << "/klingon"
                                     << "x-klingon";
    QTest::newRow("slow server") << "/slow"
                                 << "timed out";
    // A marker, because the host and port are not known until init() has started the server.
    QTest::newRow("no scheme") << "NOSCHEME"
                               << "scheme";
    QTest::newRow("local file") << "file:///etc/hostname"
                                << "http";
    QTest::newRow("parser failure") << "/bad-json-ld"
                                    << "";
}

void TestWebScrapeFetch::fetch_failures_keep_the_fields() {
    QFETCH(QString, address);
    QFETCH(QString, error_part);
    pages->route("/broken", Response::status_only(500, "Internal Server Error"));
    // The body is the valid article, so the failure can come from nothing but the charset.
    pages->route("/klingon", Response::ok(ARTICLE, "text/html; charset=x-klingon"));
    // The server never answers, which leaves the dialog's own timeout to end the wait.
    pages->route("/slow", Response::silent());
    // The download itself succeeds here, so the error arises later, while the page is being read.
    // It must be reported in the same way as a network error.
    pages->route("/bad-json-ld",
                 Response::ok(R"j(<script type="application/ld+json">{"@type": ["MusicAlbum"],
                              "name": "X"}</script><ol><li>a</li><li>b</li><li>c</li></ol>)j"));
    if (address == "NOSCHEME")
        address = pages->host() + "/article";
    else if (address.startsWith('/'))
        address = pages->url(address);

    if (address.endsWith("/slow"))
        site.page_timeout_ms = 300; // short only where the wait is the point
    WebScrapeDialog dialog(files(2), nullptr, site);
    // Fills the dialog with an earlier result that the failed fetch must leave alone. One track
    // for two files gives a table of two rows, the second with an empty title.
    dialog._show_parse_result("A", "B", "Old Album", "1990", QString("Jazz"), "C",
                              {{"01", "Kept"}});
    // Has to come after the fill, so that it replaces whatever colour the fill left behind.
    dialog.status_label->setStyleSheet("color: #c00;");
    dialog.url_input->setText(address);

    dialog.fetch_page();

    QVERIFY2(dialog.status_label->text().startsWith("Error: "),
             qPrintable(dialog.status_label->text()));
    QVERIFY2(dialog.status_label->text().contains(error_part),
             qPrintable(dialog.status_label->text()));
    // The bare prefix is not enough: some reason must follow it.
    QVERIFY(dialog.status_label->text().size() > QString("Error: ").size());
    QCOMPARE(dialog.status_label->styleSheet(), QString("color: #c00;"));
    QCOMPARE(dialog.common_inputs["Album"]->text(), QString("Old Album"));
    QCOMPARE(dialog.common_inputs["Genre"]->text(), QString("Jazz"));
    QCOMPARE(column(dialog.track_table, 1), (QStringList{"Kept", ""}));
    QVERIFY(dialog.fetch_btn->isEnabled());
}

// The message must quote the address without the blanks around it and without a scheme added by
// the program.
void TestWebScrapeFetch::address_without_scheme_is_named_as_typed() {
    WebScrapeDialog dialog({}, nullptr, site);
    const QString typed = pages->host() + "/wiki/x"; // "127.0.0.1:port/wiki/x"
    dialog.url_input->setText(" " + typed + " ");
    dialog.fetch_page();
    QCOMPARE(
        dialog.status_label->text(),
        QString("Error: Invalid address '%1': no scheme given (http:// or https://)").arg(typed));
    // The address is turned down before anything is sent.
    QVERIFY(pages->requests().isEmpty());
    QVERIFY(dialog.fetch_btn->isEnabled());
}

void TestWebScrapeFetch::fetch_with_an_empty_address_does_nothing() {
    WebScrapeDialog dialog({}, nullptr, site);
    dialog.status_label->setText("as before");
    // Spaces and a tab count as empty, so the click must not even change the status text.
    dialog.url_input->setText(" \t ");
    dialog.fetch_btn->click();
    QCOMPARE(dialog.status_label->text(), QString("as before"));
    QVERIFY(pages->requests().isEmpty());
}

// Three tracks meet five files. The table grows to the larger number, so rows 04 and 05 exist
// without a track from the page.
void TestWebScrapeFetch::count_warning_outlives_the_fetch() {
    WebScrapeDialog dialog(files(5), nullptr, site);
    dialog.url_input->setText(pages->url("/article"));
    dialog.fetch_page();
    QCOMPARE(dialog.status_label->text(),
             QString("Warning: 3 tracks found but 5 files loaded. Please verify the mapping."));
    // Here the fetch does set a colour, unlike the plain success, which keeps the one it finds.
    QCOMPARE(dialog.status_label->styleSheet(), QString("color: #CC6600;"));
    QCOMPARE(column(dialog.track_table, 0), (QStringList{"01", "02", "03", "04", "05"}));

    // A later fetch that agrees with the files does not keep the old warning.
    dialog.audio_files.resize(3);
    // The file list was cut from five to three, so the count has to be compared anew on each
    // fetch: 3 against 3 gives the success text.
    dialog.fetch_page();
    QCOMPARE(dialog.status_label->text(),
             QString("Fetched successfully. Review and edit before applying."));
}

void TestWebScrapeFetch::search_finds_and_fetches_the_article() {
    WebScrapeDialog dialog({}, nullptr, site);
    QStringList seen;
    // Records who was asked, together with the status text and the state of the search button at
    // that moment.
    const auto note = [&](const QString& who) {
        seen << who + ": " + dialog.status_label->text() + " / search " +
                    (dialog.wiki_search_btn->isEnabled() ? "enabled" : "disabled");
    };
    // One handler plays both parts of the English site: the search API under /w/api.php and, for
    // other paths, the article.
    en->set_handler([&](const Request& request) {
        if (request.path() != "/w/api.php") {
            note("page " + request.target);
            return Response::ok(ARTICLE);
        }
        note("api");
        // Only the exact query "Harlowen Truth album" gets a hit. Untrimmed input, or a different
        // order of artist, album and the added word, would get the empty answer and the test would
        // fail.
        return request.query_item("srsearch") == "Harlowen Truth album"
                   ? Response::ok(search_answer("en_truth.json"), "application/json")
                   : Response::ok(search_answer("empty.json"), "application/json");
    });
    dialog.wiki_artist_input->setText(" Harlowen ");
    // The trailing character is the ideographic space common in Japanese input. It has to be
    // trimmed like an ordinary blank.
    dialog.wiki_album_input->setText(" Truth\u3000");

    dialog.wiki_search_btn->click();

    // Search stays disabled through the fetch it starts.
    QCOMPARE(seen, (QStringList{"api: Searching Wikipedia... / search disabled",
                                "page /wiki/Truth_%28Harlowen_album%29: Fetching... / search "
                                "disabled"}));
    // The address found is put into the URL field, with the brackets of the title percent-encoded.
    QCOMPARE(dialog.url_input->text(), "http://" + en->host() + "/wiki/Truth_%28Harlowen_album%29");
    QCOMPARE(dialog.status_label->text(),
             QString("Fetched successfully. Review and edit before applying."));
    QCOMPARE(dialog.status_label->styleSheet(), QString("color: #060;")); // green of "Found"
    QCOMPARE(dialog.common_inputs["Album"]->text(), QString("Truth"));
    QVERIFY(dialog.wiki_search_btn->isEnabled());
    // A match in the English edition ends the search, so the Japanese one is not asked.
    QVERIFY(ja->requests().isEmpty());
}

void TestWebScrapeFetch::search_without_album_asks_for_one() {
    WebScrapeDialog dialog({}, nullptr, site);
    dialog.wiki_artist_input->setText("Harlowen");
    // A lone no-break space counts as no album name. The artist alone does not start a search.
    dialog.wiki_album_input->setText(QString(QChar(0x00A0)));
    dialog.wiki_search_btn->click();
    QCOMPARE(dialog.status_label->text(), QString("Enter album name."));
    QCOMPARE(dialog.status_label->styleSheet(), QString("color: #c00;"));
    QVERIFY(en->requests().isEmpty() && ja->requests().isEmpty());
}

// Response can be a column type because it is declared as a metatype at the top.
void TestWebScrapeFetch::search_outcomes_data() {
    QTest::addColumn<Response>("answer");
    QTest::addColumn<QString>("status");
    QTest::newRow("nothing found") << Response::ok(search_answer("weak.json"), "application/json")
                                   << "No matching album page found. Try URL input below.";
    QTest::newRow("server error") << Response::status_only(502, "Bad Gateway")
                                  << "Search error: HTTP 502 Bad Gateway for 'http://";
    QTest::newRow("not json") << Response::ok("<html>", "application/json")
                              << "Search error: Invalid JSON";
}

void TestWebScrapeFetch::search_outcomes() {
    QFETCH(Response, answer);
    QFETCH(QString, status);
    // Both editions give the same answer, so the outcome does not depend on which one is asked or
    // in what order. The handlers refer to the local answer, which outlives the search below.
    en->set_handler([&](const Request&) { return answer; });
    ja->set_handler([&](const Request&) { return answer; });
    WebScrapeDialog dialog({}, nullptr, site);
    dialog.url_input->setText("unchanged");
    dialog.wiki_album_input->setText("Truth");

    dialog.search_wikipedia();

    QVERIFY2(dialog.status_label->text().startsWith(status),
             qPrintable(dialog.status_label->text()));
    QCOMPARE(dialog.status_label->styleSheet(), QString("color: #c00;"));
    // A search without a result leaves the address field alone and, as the last check shows,
    // starts no fetch.
    QCOMPARE(dialog.url_input->text(), QString("unchanged"));
    QVERIFY(dialog.wiki_search_btn->isEnabled());
    QVERIFY(pages->requests().isEmpty());
}

QTEST_MAIN(TestWebScrapeFetch)
#include "test_web_scrape_fetch.moc"
