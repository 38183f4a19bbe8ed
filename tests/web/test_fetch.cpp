// Page download: the HTTP client against a local server, and decoding by the Content-Type.

#include "local_http_server.h"
#include "web/http_fetch.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QtTest>

using namespace web;

Q_DECLARE_METATYPE(testweb::Response)

using testweb::LocalHttpServer;
using testweb::Response;

namespace {

// A certificate made for this run with the openssl tool, so no key is kept with the sources.
// False, with the reason, where the machine cannot make or use one.
bool make_certificate(const QString& dir, QSslCertificate* certificate, QSslKey* key,
                      QString* why) {
    // Tested first, since a certificate is of no use when Qt itself cannot encrypt.
    if (!QSslSocket::supportsSsl()) {
        *why = "Qt has no TLS support here";
        return false;
    }
    // The "-nodes" option leaves the key without a passphrase, so QSslKey can read it below
    // without asking for one. The key is an elliptic curve one, which has to agree with the
    // QSsl::Ec given when it is loaded.
    QProcess openssl;
    openssl.start("openssl", {"req", "-x509", "-newkey", "ec", "-pkeyopt",
                              "ec_paramgen_curve:prime256v1", "-nodes", "-keyout", dir + "/key.pem",
                              "-out", dir + "/cert.pem", "-days", "1", "-subj", "/CN=127.0.0.1"});
    // waitForFinished() also returns false when the tool could not be started, so a machine
    // without openssl takes this path as well as one where the command fails or runs longer than
    // 60 seconds.
    if (!openssl.waitForFinished(60000) || openssl.exitStatus() != QProcess::NormalExit ||
        openssl.exitCode() != 0) {
        *why = "the openssl tool could not make a certificate";
        return false;
    }
    QFile cert_file(dir + "/cert.pem");
    QFile key_file(dir + "/key.pem");
    if (!cert_file.open(QIODevice::ReadOnly) || !key_file.open(QIODevice::ReadOnly)) {
        *why = "the certificate files are missing";
        return false;
    }
    *certificate = QSslCertificate(cert_file.readAll(), QSsl::Pem);
    *key = QSslKey(key_file.readAll(), QSsl::Ec, QSsl::Pem);
    // Neither constructor reports a parse error; unreadable data only shows as a null object.
    if (certificate->isNull() || key->isNull()) {
        *why = "the certificate could not be read";
        return false;
    }
    return true;
}

} // namespace

// Checks the download code in two layers: the header and decoding functions are called directly
// with bytes, while the client tests talk to a LocalHttpServer in the same thread. Qt Test pairs
// each test with the slot of the same name plus "_data" and runs it once for each row, so the two
// names must change together. Servers and clients are local to each test run, so no routes or
// recorded requests carry over between rows.
class TestFetch : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void last_header_value_data();
    void last_header_value();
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
    void typed_addresses_are_named_as_typed_data();
    void typed_addresses_are_named_as_typed();
    void refused_redirect_names_both_addresses_data();
    void refused_redirect_names_both_addresses();
};

// The header of interest may hold the values of several answers joined by commas, with the final
// page's value last. Each row gives such a joined text and the one value that should remain,
// trimmed.
void TestFetch::last_header_value_data() {
    QTest::addColumn<QByteArray>("header");
    QTest::addColumn<QByteArray>("value");
    QTest::newRow("one") << QByteArray("text/html; charset=UTF-8")
                         << QByteArray("text/html; charset=UTF-8");
    QTest::newRow("redirect answer folded in")
        << QByteArray("text/plain, text/html; charset=Shift_JIS")
        << QByteArray("text/html; charset=Shift_JIS");
    // The comma without a space separates too, and the charset of the first answer must not leak
    // into the result, which has none.
    QTest::newRow("two redirects folded in")
        << QByteArray("text/plain; charset=ISO-8859-1, text/plain,text/html")
        << QByteArray("text/html");
    // A comma within quotes is part of the value; splitting there would leave only the tail b" as
    // the result.
    QTest::newRow("comma inside quotes")
        << QByteArray("text/html; x=\"a, b\"") << QByteArray("text/html; x=\"a, b\"");
    QTest::newRow("empty") << QByteArray() << QByteArray();
}

void TestFetch::last_header_value() {
    QFETCH(QByteArray, header);
    QFETCH(QByteArray, value);
    QCOMPARE(web::last_header_value(header), value);
}

// The parameter's name matches in any letter case and with spaces around the equals sign, while
// its value comes back without quotes but in the spelling it was sent with.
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
    // No charset gives an empty result rather than a default. The choice of UTF-8 is left to the
    // decoding step, as the first row of decoding_data shows.
    QTest::newRow("none") << QByteArray("text/html") << QByteArray();
    QTest::newRow("empty header") << QByteArray() << QByteArray();
}

void TestFetch::charset_parameter() {
    QFETCH(QByteArray, content_type);
    QFETCH(QByteArray, charset);
    QCOMPARE(charset_of_content_type(content_type), charset);
}

// The ok column says whether the charset could be used at all, not whether all bytes were valid:
// malformed bytes still give ok with replacement characters in the text.
void TestFetch::decoding_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("content_type");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("text");
    // U+FFFD, the replacement character a decoder puts in place of bytes it cannot read.
    const QString bad(QChar(0xFFFD));
    QTest::newRow("utf-8 by default")
        << QByteArray("caf\xc3\xa9") << QByteArray("text/html") << true << "café";
    QTest::newRow("latin-1 named")
        << QByteArray("caf\xe9") << QByteArray("text/html; charset=ISO-8859-1") << true << "café";
    // The second character ends in byte 0x7B, which alone would be an ASCII brace, so this row
    // fails if the bytes are not taken in pairs.
    QTest::newRow("shift_jis named")
        << QByteArray("\x93\xfa\x96\x7b") << QByteArray("text/html; charset=Shift_JIS") << true
        << "日本";
    QTest::newRow("euc-jp named") << QByteArray("\xc6\xfc\xcb\xdc")
                                  << QByteArray("text/html; charset=EUC-JP") << true << "日本";
    // In UTF-8 the byte 0xE9 opens a three-byte sequence, but the exclamation mark cannot continue
    // it. One replacement character stands for the bad byte and the mark itself survives.
    QTest::newRow("latin-1 bytes read as utf-8")
        << QByteArray("caf\xe9!") << QByteArray("text/html") << true << "caf" + bad + "!";
    // 0xE6 0x97 are the first two bytes of a three-byte character. The end of the input leaves
    // them incomplete, and the expected text has one replacement for each of the two.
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
    // The text is compared only on success; on failure the error has to name the charset that was
    // not known, so a reader can tell what the page asked for.
    QCOMPARE(decoded.ok, ok);
    if (ok)
        QCOMPARE(decoded.text, text);
    else
        QVERIFY2(decoded.error.contains("x-no-such-set"), qPrintable(decoded.error));
}

// The strict decoder refuses what the lenient one would patch. In the second row 0xE9 is followed
// by a quote instead of a continuation byte; in the third, 0xE7 0x9C lacks the 0x9F that completes
// the character in the first row.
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

// The status is that of the last answer received: 200 after followed redirects, 302 when the
// redirect itself was refused, and 0 when no answer came. The error part is looked for only in
// rows that fail.
void TestFetch::download_data() {
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("error_part");
    QTest::newRow("page") << QByteArray("/page") << true << 200 << QString();
    QTest::newRow("relative redirect") << QByteArray("/moved") << true << 200 << QString();
    // Two hops: /old leads to /moved by a full address with 302, and /moved leads to /page by a
    // relative one with 301.
    QTest::newRow("chain of redirects") << QByteArray("/old") << true << 200 << QString();
    // The test sets no route for this path, so the server falls back to its own 404.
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

    // The server listens as soon as it is constructed, so url() already has the real port when the
    // /old route is built from it.
    LocalHttpServer server;
    server.route("/page", Response::ok("<p>the page</p>", "text/html; charset=Shift_JIS"));
    server.route("/moved", Response::redirect("/page", 301));
    server.route("/old", Response::redirect(server.url("/moved").toUtf8(), 302));
    server.route("/broken", Response::status_only(500, "Internal Server Error"));
    server.route("/to-file", Response::redirect("file:///etc/hostname"));
    server.route("/slow", Response::silent());

    NetworkHttpClient client;
    // The call blocks in a local event loop, in which the server in this same thread gets to
    // answer. The slow route never does, so 300 ms is all that row waits.
    const HttpResponse response =
        client.get(QUrl(server.url(QString::fromLatin1(path))), "test-agent",
                   path == "/slow" ? 300 : 10000); // short only where the wait is the point

    QCOMPARE(response.ok, ok);
    QCOMPARE(response.status, status);
    if (ok) {
        QCOMPARE(response.body, QByteArray("<p>the page</p>"));
        // The redirects were sent as text/plain, so an exact match shows that only the final
        // page's type is reported.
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
    // Exactly one request: the client neither probes the address first nor repeats the download.
    QCOMPARE(server.requests().size(), 1);
    // The key is in lower case because the server stores header names that way, however the client
    // spelled them.
    QCOMPARE(server.requests().first().headers.value("user-agent"), QByteArray("Agent/2.0 (test)"));
}

// With the limit at 2000 bytes, a body of 3000 is refused and none of it handed over, while 1000
// passes. Both go through one client, so this also shows that a refused answer does not spoil the
// next download.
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

// Each row lacks something a web address needs: a scheme, an http or https scheme, or a host. Only
// failure with some error and no body is required here; the exact wording is checked by
// typed_addresses_are_named_as_typed.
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
    // No server is started for these rows; the 300 ms limit keeps the test short should the client
    // try to connect after all.
    const HttpResponse response = client.get(QUrl(address), "test-agent", 300);
    QVERIFY(!response.ok);
    QVERIFY(!response.error.isEmpty());
    QVERIFY(response.body.isEmpty());
}

// The messages are compared in full, and each quotes the address just as it was typed. An empty
// error means the address is acceptable.
void TestFetch::typed_addresses_are_named_as_typed_data() {
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("error");
    const QString no_scheme("Invalid address '%1': no scheme given (http:// or https://)");
    // With a port, the text does not even parse as an address without a scheme.
    QTest::newRow("host and port")
        << "127.0.0.1:8080/wiki/x" << no_scheme.arg("127.0.0.1:8080/wiki/x");
    QTest::newRow("host") << "en.wikipedia.org/wiki/Truth"
                          << no_scheme.arg("en.wikipedia.org/wiki/Truth");
    QTest::newRow("ftp") << "ftp://127.0.0.1/page"
                         << "Invalid address 'ftp://127.0.0.1/page': only http and https are "
                            "supported";
    QTest::newRow("no host") << "http:///page"
                             << "Invalid address 'http:///page'";
    QTest::newRow("web page") << "https://en.wikipedia.org/wiki/Truth" << QString();
}

void TestFetch::typed_addresses_are_named_as_typed() {
    QFETCH(QString, address);
    QFETCH(QString, error);
    QCOMPARE(address_problem(address), error);
    // The client refuses the same addresses, before anything is sent.
    if (!error.isEmpty()) {
        // The acceptable address is left out, since the client would really contact that public
        // site.
        NetworkHttpClient client;
        const HttpResponse response = client.get(QUrl(address), "test-agent", 300);
        QVERIFY(!response.ok);
        // Only the start is compared, because the client receives a QUrl and may no longer have
        // the typed text.
        QVERIFY2(response.error.startsWith("Invalid address"), qPrintable(response.error));
    }
}

// The /hop row goes through one permitted redirect first, to see whether the error names the
// address that sent the refused redirect or the one the download began with.
void TestFetch::refused_redirect_names_both_addresses_data() {
    QTest::addColumn<bool>("tls");
    QTest::addColumn<QString>("path");
    QTest::newRow("https to http") << true << "/start";
    QTest::newRow("https to http after a followed redirect") << true << "/hop";
    QTest::newRow("http to a local file") << false << "/start";
}

void TestFetch::refused_redirect_names_both_addresses() {
    QFETCH(bool, tls);
    QFETCH(QString, path);
    // This server is the forbidden target of the https rows. Its list of requests is the evidence
    // that the client stopped before going there.
    LocalHttpServer plain;
    plain.route("/target", Response::ok("the page"));
    LocalHttpServer first;
    QTemporaryDir dir;
    if (tls) {
        QSslCertificate certificate;
        QSslKey key;
        QString why;
        // Skips just this row, so the file row still runs on a machine without TLS or openssl.
        if (!make_certificate(dir.path(), &certificate, &key, &why))
            QSKIP(qPrintable(why));
        // Has to come before first.url() is used below, which would otherwise give http addresses
        // for a server that now expects TLS.
        first.use_tls(certificate, key);
    }
    const QString target = tls ? plain.url("/target") : QString("file:///etc/hostname");
    first.route("/hop", Response::redirect("/start"));
    first.route("/start", Response::redirect(target.toUtf8()));

    // Passed in from outside so that the test can attach its certificate handler. It is declared
    // before the client that uses it and is therefore destroyed after it.
    QNetworkAccessManager manager;
    QObject::connect(&manager, &QNetworkAccessManager::sslErrors, &manager,
                     [](QNetworkReply* reply, const QList<QSslError>&) {
                         // The certificate is self-signed, so the handshake stops with an error
                         // unless it is ignored while this signal is being handled.
                         reply->ignoreSslErrors(); // the certificate of this test
                     });
    NetworkHttpClient client(&manager);
    const HttpResponse response = client.get(QUrl(first.url(path)), "test-agent", 10000);

    QVERIFY(!response.ok);
    QCOMPARE(response.status, 302);
    // The source is /start even in the row that began at /hop: that download went from /hop to
    // /start, and it was /start that pointed to the refused target.
    QCOMPARE(response.error,
             QString("Redirect from '%1' to '%2' not followed").arg(first.url("/start"), target));
    QVERIFY(plain.requests().isEmpty());
}

// Starts a QCoreApplication, enough for the event loop that sockets and the client need, so the
// tests run without a display.
QTEST_GUILESS_MAIN(TestFetch)
#include "test_fetch.moc"
