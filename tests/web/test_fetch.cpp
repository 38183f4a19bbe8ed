// Page download: the HTTP client against a local server, and decoding by the Content-Type.

#include "local_http_server.h"
#include "web/http_fetch.h"

#include <QtTest>

using namespace web;

Q_DECLARE_METATYPE(testweb::Response)

using testweb::LocalHttpServer;
using testweb::Response;

class TestFetch : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void charset_parameter_data();
    void charset_parameter();
    void decoding_data();
    void decoding();
    void strict_utf8_data();
    void strict_utf8();
    void download_data();
    void download();
    void sends_the_given_user_agent();
    void an_answer_too_large_is_refused();
    void addresses_that_are_not_web_pages_data();
    void addresses_that_are_not_web_pages();
};

void TestFetch::charset_parameter_data() {
    QTest::addColumn<QByteArray>("content_type");
    QTest::addColumn<QByteArray>("charset");
    QTest::newRow("plain") << QByteArray("text/html; charset=UTF-8") << QByteArray("UTF-8");
    QTest::newRow("no space, quoted")
        << QByteArray("text/html;charset=\"Shift_JIS\"") << QByteArray("Shift_JIS");
    QTest::newRow("case and spaces")
        << QByteArray("TEXT/HTML; Charset = euc-jp") << QByteArray("euc-jp");
    QTest::newRow("after another parameter")
        << QByteArray("text/html; q=1; charset=iso-8859-1") << QByteArray("iso-8859-1");
    QTest::newRow("none") << QByteArray("text/html") << QByteArray();
    QTest::newRow("empty header") << QByteArray() << QByteArray();
}

void TestFetch::charset_parameter() {
    QFETCH(QByteArray, content_type);
    QFETCH(QByteArray, charset);
    QCOMPARE(charset_of_content_type(content_type), charset);
}

void TestFetch::decoding_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("content_type");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("text");
    const QString bad(QChar(0xFFFD));
    QTest::newRow("utf-8 by default")
        << QByteArray("caf\xc3\xa9") << QByteArray("text/html") << true << "café";
    QTest::newRow("latin-1 named")
        << QByteArray("caf\xe9") << QByteArray("text/html; charset=ISO-8859-1") << true << "café";
    QTest::newRow("shift_jis named")
        << QByteArray("\x93\xfa\x96\x7b") << QByteArray("text/html; charset=Shift_JIS") << true
        << "日本";
    QTest::newRow("euc-jp named") << QByteArray("\xc6\xfc\xcb\xdc")
                                  << QByteArray("text/html; charset=EUC-JP") << true << "日本";
    QTest::newRow("latin-1 bytes read as utf-8")
        << QByteArray("caf\xe9!") << QByteArray("text/html") << true << "caf" + bad + "!";
    QTest::newRow("cut-off utf-8 at the end")
        << QByteArray("ab\xe6\x97") << QByteArray("text/html; charset=utf-8") << true
        << "ab" + bad + bad;
    QTest::newRow("unknown charset")
        << QByteArray("abc") << QByteArray("text/html; charset=x-no-such-set") << false
        << QString();
}

void TestFetch::decoding() {
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, content_type);
    QFETCH(bool, ok);
    QFETCH(QString, text);
    const DecodedText decoded = decode_by_content_type(body, content_type);
    QCOMPARE(decoded.ok, ok);
    if (ok)
        QCOMPARE(decoded.text, text);
    else
        QVERIFY2(decoded.error.contains("x-no-such-set"), qPrintable(decoded.error));
}

void TestFetch::strict_utf8_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("ok");
    QTest::newRow("valid") << QByteArray("{\"t\":\"\xe7\x9c\x9f\"}") << true;
    QTest::newRow("latin-1 byte") << QByteArray("{\"t\":\"caf\xe9\"}") << false;
    QTest::newRow("cut off") << QByteArray("{\"t\":\"\xe7\x9c") << false;
}

void TestFetch::strict_utf8() {
    QFETCH(QByteArray, body);
    QFETCH(bool, ok);
    QCOMPARE(decode_utf8_strict(body).ok, ok);
}

void TestFetch::download_data() {
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("error_part");
    QTest::newRow("page") << QByteArray("/page") << true << 200 << QString();
    QTest::newRow("relative redirect") << QByteArray("/moved") << true << 200 << QString();
    QTest::newRow("chain of redirects") << QByteArray("/old") << true << 200 << QString();
    QTest::newRow("not found") << QByteArray("/missing") << false << 404 << "404";
    QTest::newRow("server error") << QByteArray("/broken") << false << 500 << "500";
    QTest::newRow("redirect to a local file")
        << QByteArray("/to-file") << false << 302 << "not followed";
    QTest::newRow("slow server") << QByteArray("/slow") << false << 0 << "timed out";
}

void TestFetch::download() {
    QFETCH(QByteArray, path);
    QFETCH(bool, ok);
    QFETCH(int, status);
    QFETCH(QString, error_part);

    LocalHttpServer server;
    server.route("/page", Response::ok("<p>the page</p>", "text/html; charset=Shift_JIS"));
    server.route("/moved", Response::redirect("/page", 301));
    server.route("/old", Response::redirect(server.url("/moved").toUtf8(), 302));
    server.route("/broken", Response::status_only(500, "Internal Server Error"));
    server.route("/to-file", Response::redirect("file:///etc/hostname"));
    server.route("/slow", Response::silent());

    NetworkHttpClient client;
    const HttpResponse response =
        client.get(QUrl(server.url(QString::fromLatin1(path))), "test-agent",
                   path == "/slow" ? 300 : 10000); // short only where the wait is the point

    QCOMPARE(response.ok, ok);
    QCOMPARE(response.status, status);
    if (ok) {
        QCOMPARE(response.body, QByteArray("<p>the page</p>"));
        QCOMPARE(response.content_type, QByteArray("text/html; charset=Shift_JIS"));
    } else {
        QVERIFY2(response.error.contains(error_part), qPrintable(response.error));
    }
}

void TestFetch::sends_the_given_user_agent() {
    LocalHttpServer server;
    server.route("/page", Response::ok("x"));
    NetworkHttpClient client;
    QVERIFY(client.get(QUrl(server.url("/page")), "Agent/2.0 (test)", 5000).ok);
    QCOMPARE(server.requests().size(), 1);
    QCOMPARE(server.requests().first().headers.value("user-agent"), QByteArray("Agent/2.0 (test)"));
}

void TestFetch::an_answer_too_large_is_refused() {
    LocalHttpServer server;
    server.route("/big", Response::ok(QByteArray(3000, 'x')));
    server.route("/fits", Response::ok(QByteArray(1000, 'x')));
    NetworkHttpClient client;
    client.max_body_bytes = 2000;
    const HttpResponse big = client.get(QUrl(server.url("/big")), "test-agent", 10000);
    QVERIFY(!big.ok);
    QVERIFY2(big.error.contains("larger than 2000 bytes"), qPrintable(big.error));
    QVERIFY(big.body.isEmpty());
    const HttpResponse fits = client.get(QUrl(server.url("/fits")), "test-agent", 10000);
    QVERIFY(fits.ok);
    QCOMPARE(fits.body.size(), 1000);
}

void TestFetch::addresses_that_are_not_web_pages_data() {
    QTest::addColumn<QString>("address");
    QTest::newRow("no scheme") << "127.0.0.1/page";
    QTest::newRow("host without scheme") << "en.wikipedia.org/wiki/Truth";
    QTest::newRow("local file") << "file:///etc/hostname";
    QTest::newRow("data url") << "data:text/html,<p>x</p>";
    QTest::newRow("ftp") << "ftp://127.0.0.1/page";
    QTest::newRow("empty host") << "http:///page";
}

void TestFetch::addresses_that_are_not_web_pages() {
    QFETCH(QString, address);
    NetworkHttpClient client;
    const HttpResponse response = client.get(QUrl(address), "test-agent", 300);
    QVERIFY(!response.ok);
    QVERIFY(!response.error.isEmpty());
    QVERIFY(response.body.isEmpty());
}

QTEST_GUILESS_MAIN(TestFetch)
#include "test_fetch.moc"
