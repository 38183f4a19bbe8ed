// The Wikipedia search as the servers see it: two local servers stand in for the English and
// Japanese editions and answer with recorded MediaWiki search answers.

#include "local_http_server.h"
#include "web/http_fetch.h"
#include "web/wikipedia_search.h"

#include "fixtures.h"

#include <QtTest>

using namespace web;

// addColumn<Response>() and QFETCH() find a column's type through Qt's meta-type system, so
// Response is declared to it here, outside any namespace and before the first use.
Q_DECLARE_METATYPE(testweb::Response)

using testweb::LocalHttpServer;
using testweb::Request;
using testweb::Response;

namespace {

// The charset is spelled out because the search tests also cover an answer in another encoding;
// recordings read here are sent as UTF-8 JSON.
Response answer(const QString& fixture) {
    return Response::ok(fixtures::read(fixtures::path("web/search/" + fixture)),
                        "application/json; charset=utf-8");
}

} // namespace

// Each test tells the two servers what to answer, runs one search, and compares both the outcome
// and the log. The log is shared by both servers, so it shows the order across editions and also
// proves which queries were never sent.
class TestSearchRequests : public QObject {
    Q_OBJECT

private:
    // Both servers are owned here: init() creates a fresh pair and cleanup() deletes it, once per
    // test and once per data row.
    LocalHttpServer* en = nullptr;
    LocalHttpServer* ja = nullptr;
    QStringList log; // "edition: query" in the order the servers saw them
    // Hosts, scheme and timeout that the next search() uses. A test may change it after init(), as
    // the silent server row does.
    WikipediaSite site;
    NetworkHttpClient client;

    // Every query gets `fallback` unless `answers` names it.
    void serve(LocalHttpServer* server, const QString& edition,
               const QMap<QString, Response>& answers, const Response& fallback) {
        // The handler runs after serve() has returned, so it holds copies of the edition, the
        // answers and the fallback. Capturing them by reference would leave it with dangling
        // references. The log is still the member, reached through the captured this.
        server->set_handler([=](const Request& request) {
            const QString query = request.query_item("srsearch");
            // Logged before the answer is chosen, so a request that gets no answer still counts as
            // asked.
            log << edition + ": " + query;
            // The lookup needs the whole decoded query to match: an entry for "Harlowen Truth"
            // does not answer "Harlowen Truth album".
            return answers.value(query, fallback);
        });
    }
    SearchOutcome search(const QString& artist, const QString& album) {
        return search_wikipedia_article(client, site, artist, album);
    }

private Q_SLOTS:
    void init();
    void cleanup();
    void japanese_text_asks_the_japanese_edition_first();
    void all_six_queries_in_order_when_nothing_is_found();
    void album_alone_is_one_query_per_edition();
    void a_weak_best_result_moves_on_to_the_next_query();
    void found_on_the_second_edition();
    void failures_end_the_search_at_once_data();
    void failures_end_the_search_at_once();
    void an_answer_without_results_is_no_result();
};

// Qt Test calls this before every test function and before every data row, so no log entry or
// setting carries over.
void TestSearchRequests::init() {
    en = new LocalHttpServer;
    ja = new LocalHttpServer;
    // QVERIFY returns on failure, so the hosts below are read only from servers that are
    // listening.
    QVERIFY(en->listening() && ja->listening());
    log.clear();
    // A new site drops the 300 ms timeout that an earlier row may have set.
    site = WikipediaSite();
    site.scheme = "http";
    site.en_host = en->host();
    site.ja_host = ja->host();
}

void TestSearchRequests::cleanup() {
    delete en;
    delete ja;
}

void TestSearchRequests::japanese_text_asks_the_japanese_edition_first() {
    // Only the first expected query gets a real recording. The English server is given a handler
    // too, so a search that wrongly began there would show up in the log.
    serve(ja, "ja", {{"ハーロウェン 真実 アルバム", answer("ja_shinjitsu.json")}},
          answer("empty.json"));
    serve(en, "en", {}, answer("empty.json"));

    const SearchOutcome outcome = search("ハーロウェン", "真実");

    QCOMPARE(outcome.status, SearchOutcome::Status::Found);
    QCOMPARE(outcome.title, QString("真実 (ハーロウェンのアルバム)"));
    // Spaces in the title become underscores and the brackets are percent-encoded, as is each
    // UTF-8 byte of the Japanese text: 真 gives %E7%9C%9F.
    QCOMPARE(outcome.address, "http://" + ja->host() +
                                  "/wiki/%E7%9C%9F%E5%AE%9F_%28%E3%83%8F%E3%83%BC%E3%83%AD%E3%82"
                                  "%A6%E3%82%A7%E3%83%B3%E3%81%AE%E3%82%A2%E3%83%AB%E3%83%90%E3"
                                  "%83%A0%29");
    QCOMPARE(log, QStringList{"ja: ハーロウェン 真実 アルバム"});
    const Request& request = ja->requests().first();
    QCOMPARE(request.method, QByteArray("GET"));
    QCOMPARE(request.headers.value("user-agent"), QByteArray("Corvanel/1.0"));
    // Compares the raw target, which fixes the order of the parameters and the encoding of a space
    // as %20, not as a plus sign.
    QCOMPARE(request.target,
             QByteArray("/w/api.php?action=query&list=search&format=json&srlimit=10&srsearch="
                        "%E3%83%8F%E3%83%BC%E3%83%AD%E3%82%A6%E3%82%A7%E3%83%B3%20%E7%9C%9F%E5"
                        "%AE%9F%20%E3%82%A2%E3%83%AB%E3%83%90%E3%83%A0"));
}

void TestSearchRequests::all_six_queries_in_order_when_nothing_is_found() {
    serve(en, "en", {}, answer("empty.json"));
    serve(ja, "ja", {}, answer("empty.json"));

    const SearchOutcome outcome = search("Harlowen", "Truth & Lies");

    QCOMPARE(outcome.status, SearchOutcome::Status::NotFound);
    // Each edition gets three queries, from narrow to wide: artist, album and the word for album
    // in that edition's language, then artist and album, then the album alone. Latin text starts
    // with the English edition.
    QCOMPARE(log, (QStringList{"en: Harlowen Truth & Lies album", "en: Harlowen Truth & Lies",
                               "en: Truth & Lies", "ja: Harlowen Truth & Lies アルバム",
                               "ja: Harlowen Truth & Lies", "ja: Truth & Lies"}));
    // The ampersand must arrive as %26. Sent raw it would end the srsearch parameter, and the
    // server would see only "Harlowen Truth ".
    QCOMPARE(en->requests().first().target,
             QByteArray("/w/api.php?action=query&list=search&format=json&srlimit=10&srsearch="
                        "Harlowen%20Truth%20%26%20Lies%20album"));
}

void TestSearchRequests::album_alone_is_one_query_per_edition() {
    serve(en, "en", {}, answer("empty.json"));
    serve(ja, "ja", {}, answer("empty.json"));
    // Without an artist the three forms shrink to the bare album, with no word for album added, so
    // two requests are enough to give up.
    QCOMPARE(search(QString(), "Truth").status, SearchOutcome::Status::NotFound);
    QCOMPARE(log, (QStringList{"en: Truth", "ja: Truth"}));
}

void TestSearchRequests::a_weak_best_result_moves_on_to_the_next_query() {
    // The fallback holds the same article as the second query's answer, so the outcome alone could
    // not show which query found it. The log does.
    serve(en, "en",
          {{"Harlowen Truth album", answer("weak.json")},
           {"Harlowen Truth", answer("en_truth.json")}},
          answer("en_truth.json"));
    serve(ja, "ja", {}, answer("empty.json"));

    const SearchOutcome outcome = search("Harlowen", "Truth");

    QCOMPARE(outcome.status, SearchOutcome::Status::Found);
    QCOMPARE(outcome.title, QString("Truth (Harlowen album)"));
    QCOMPARE(outcome.address, "http://" + en->host() + "/wiki/Truth_%28Harlowen_album%29");
    // Found on the second query: the third and the other edition are never asked.
    QCOMPARE(log, (QStringList{"en: Harlowen Truth album", "en: Harlowen Truth"}));
}

void TestSearchRequests::found_on_the_second_edition() {
    serve(en, "en", {}, answer("empty.json"));
    serve(ja, "ja", {}, answer("en_truth.json"));
    const SearchOutcome outcome = search(QString(), "Truth");
    QCOMPARE(outcome.status, SearchOutcome::Status::Found);
    QCOMPARE(outcome.title, QString("Truth (Harlowen album)"));
    // The address must use the host of the edition that answered, here the Japanese one, even
    // though the title and the query are in Latin letters.
    QCOMPARE(outcome.address, "http://" + ja->host() + "/wiki/Truth_%28Harlowen_album%29");
    QCOMPARE(log, (QStringList{"en: Truth", "ja: Truth"}));
}

// error_part is a fragment that the error text must contain, so the rest of the wording is free to
// change.
void TestSearchRequests::failures_end_the_search_at_once_data() {
    QTest::addColumn<Response>("response");
    QTest::addColumn<QString>("error_part");
    QTest::newRow("server error") << Response::status_only(503, "Service Unavailable") << "503";
    QTest::newRow("not json") << Response::ok("<html>busy</html>") << "JSON";
    // The byte \xe9 followed by a quote is not valid UTF-8. The header declares ISO-8859-1, yet
    // the search must still fail and name UTF-8.
    QTest::newRow("not utf-8") << Response::ok("{\"query\":{\"search\":[{\"title\":\"Caf\xe9\"}]}}",
                                               "application/json; charset=iso-8859-1")
                               << "UTF-8";
    QTest::newRow("silent server") << Response::silent() << "timed out";
}

void TestSearchRequests::failures_end_the_search_at_once() {
    QFETCH(Response, response);
    QFETCH(QString, error_part);
    serve(en, "en", {}, response);
    // The other edition would find the article, so a search that carried on after the failure
    // would end as Found and log more than one query.
    serve(ja, "ja", {}, answer("en_truth.json"));
    if (response.never_answer)
        site.search_timeout_ms = 300; // short only where the wait is the point

    const SearchOutcome outcome = search("Harlowen", "Truth");

    QCOMPARE(outcome.status, SearchOutcome::Status::Failed);
    QVERIFY2(outcome.error.contains(error_part), qPrintable(outcome.error));
    QCOMPARE(log, QStringList{"en: Harlowen Truth album"});
}

// A missing "query" object and a "search" value that is a string both count as an empty result,
// not as a failure. The two log entries show that the first odd answer did not stop the search.
void TestSearchRequests::an_answer_without_results_is_no_result() {
    serve(en, "en", {}, Response::ok(R"({"batchcomplete":""})", "application/json"));
    serve(ja, "ja", {}, Response::ok(R"({"query":{"search":"none"}})", "application/json"));
    QCOMPARE(search(QString(), "Truth").status, SearchOutcome::Status::NotFound);
    QCOMPARE(log.size(), 2);
}

// The sockets need an event loop, so this program gets a QCoreApplication, but no GUI.
QTEST_GUILESS_MAIN(TestSearchRequests)
#include "test_search_requests.moc"
