#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

class QNetworkAccessManager;

namespace web {

// A downloaded body, or why there is none. `error` is the text shown after "Error: " or
// "Search error: ", so it is written for the user.
struct HttpResponse {
    bool ok = false;
    int status = 0;          // HTTP status when the server answered, else 0
    QByteArray body;         // only meaningful when ok
    QByteArray content_type; // the Content-Type header as sent
    QString error;
};

// Text decoded from a body, or why it could not be.
struct DecodedText {
    bool ok = false;
    QString text;
    QString error;
};

// The seam between the web import and the network. The dialog and the search only ever ask
// for one GET at a time and wait for it; tests substitute their own client or point the real
// one at a server on 127.0.0.1.
class HttpClient {
public:
    virtual ~HttpClient() = default;
    // Blocks until the answer is complete, an error occurs or `timeout_ms` has passed since the
    // request was sent. Redirects are followed; only a 2xx answer counts as success.
    virtual HttpResponse get(const QUrl& url, const QByteArray& user_agent, int timeout_ms) = 0;
};

// HttpClient over QNetworkAccessManager. While it waits it runs a local event loop that leaves
// user input queued: the window keeps painting (status texts stay visible) but no click can
// start, cancel or close anything behind the caller's back.
//
// Only http and https addresses are requested, also as redirect targets: the address comes
// from a text field, and other schemes known to Qt (file:, qrc:, data:) would read local
// resources instead of a web page. A redirect from https to plain http is refused.
class NetworkHttpClient : public HttpClient {
public:
    // Uses `manager` when given (not owned), else a manager of its own.
    explicit NetworkHttpClient(QNetworkAccessManager* manager = nullptr);
    ~NetworkHttpClient() override;
    NetworkHttpClient(const NetworkHttpClient&) = delete;
    NetworkHttpClient& operator=(const NetworkHttpClient&) = delete;

    HttpResponse get(const QUrl& url, const QByteArray& user_agent, int timeout_ms) override;

    // An answer may not grow past this: the page is held and parsed in memory, and an address
    // typed by the user or found by a search can serve an endless body.
    qint64 max_body_bytes = 64 * 1024 * 1024;

private:
    QNetworkAccessManager* _manager;
    bool _owns_manager;
};

// Why an address typed by the user cannot be requested (no scheme, a scheme other than http
// and https, no host), naming it as typed; empty when it can be. NetworkHttpClient::get makes
// the same checks, but an address that does not parse at all reaches it without its text.
QString address_problem(const QString& address);

// The last of the comma-separated values of a header that has a single value. After a
// redirect, Qt can join the headers of the redirect answer with those of the answer that
// follows ("text/plain, text/html; charset=Shift_JIS"); the last one is the final answer's.
QByteArray last_header_value(const QByteArray& header);

// The charset parameter of a Content-Type header value ("text/html; charset=Shift_JIS"),
// unquoted; empty when the header names none.
QByteArray charset_of_content_type(const QByteArray& content_type);

// Decodes with the charset named by `content_type`, UTF-8 when it names none. A charset the
// decoder does not know is a failure; bytes that are invalid in a known charset become U+FFFD.
DecodedText decode_by_content_type(const QByteArray& body, const QByteArray& content_type);

// Strict UTF-8: any invalid byte sequence is a failure (the search API always answers UTF-8,
// so anything else means the answer did not come from it).
DecodedText decode_utf8_strict(const QByteArray& body);

} // namespace web
