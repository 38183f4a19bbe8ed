/*
 * Fetches a page as one blocking call and turns its bytes into text. get() checks the address,
 * then runs a local event loop until the reply finishes, the deadline passes or the body grows too
 * large, and sorts the outcome into either an error text or a body. Of the two decoders, one
 * follows the charset named in the content type and the other accepts nothing but valid UTF-8.
 * Failures are reported in the result's `error`, with `ok` left false.
 */
#include "web/http_fetch.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTextCodec>
#include <QTimer>

namespace web {

namespace {

bool is_web_scheme(const QUrl& url) {
    return url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https");
}

QString shown(const QUrl& url) {
    // toDisplayString() leaves out a password contained in the address, which keeps it out of the
    // error texts.
    return url.toDisplayString();
}

// `name` is how the address is shown: an address that does not parse has no text of its own.
QString address_problem(const QUrl& url, const QString& name) {
    // The scheme is tested first because a bare host name parses as a path without a scheme; the
    // user is then told what to add.
    if (url.scheme().isEmpty())
        return QStringLiteral("Invalid address '%1': no scheme given (http:// or https://)")
            .arg(name);
    if (!is_web_scheme(url))
        return QStringLiteral("Invalid address '%1': only http and https are supported").arg(name);
    if (!url.isValid() || url.host().isEmpty())
        return QStringLiteral("Invalid address '%1'").arg(name);
    return QString();
}

} // namespace

QString address_problem(const QString& address) {
    return address_problem(QUrl(address), address);
}

NetworkHttpClient::NetworkHttpClient(QNetworkAccessManager* manager)
    : _manager(manager ? manager : new QNetworkAccessManager()), _owns_manager(!manager) {}

NetworkHttpClient::~NetworkHttpClient() {
    if (_owns_manager)
        delete _manager;
}

HttpResponse NetworkHttpClient::get(const QUrl& url, const QByteArray& user_agent, int timeout_ms) {
    HttpResponse response;
    // An address that does not parse keeps no text to name it by; Qt's reason quotes it.
    response.error = url.isValid() || !url.toString().isEmpty()
                         ? address_problem(url, shown(url))
                         : QStringLiteral("Invalid address: %1").arg(url.errorString());
    // Nothing has been sent at this point, so the status stays 0.
    if (!response.error.isEmpty())
        return response;

    QNetworkRequest request(url);
    request.setRawHeader("User-Agent", user_agent);
    // Qt itself refuses redirects to schemes other than http and https; this policy also
    // refuses a step down from https to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);

    QPointer<QNetworkReply> reply = _manager->get(request);
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    bool timed_out = false;
    bool too_large = false;

    // The address whose answer is being read. The reply's own address moves on to the target
    // also for a redirect that is then refused, so it cannot name the address that redirected.
    QUrl answering = url;
    // The lambdas capture locals by reference. With `loop` as their context the connections end
    // when it is destroyed on return, although the reply itself lives on until its deferred
    // deletion.
    QObject::connect(reply.data(), &QNetworkReply::redirected, &loop,
                     [&](const QUrl& target) { answering = target; });
    QObject::connect(reply.data(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QObject::connect(reply.data(), &QNetworkReply::downloadProgress, &loop,
                     [&](qint64 received, qint64) {
                         // A body of exactly max_body_bytes still passes. The slot only sets the
                         // flag and leaves the loop; the reply is aborted afterwards.
                         if (received > max_body_bytes && !too_large) {
                             too_large = true;
                             loop.quit();
                         }
                     });
    QObject::connect(&deadline, &QTimer::timeout, &loop, [&] {
        timed_out = true;
        loop.quit();
    });

    // The timer is started once and not restarted by redirects or arriving data, so `timeout_ms`
    // covers the whole exchange.
    deadline.start(timeout_ms);
    // A reply that has already finished may have sent its signal, and the loop would then wait for
    // the deadline.
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    deadline.stop();

    // Both flags are tested before the reply's own state, because an aborted reply would only
    // report a cancelled operation. Returning here also means that a partial body is never handed
    // out.
    if (too_large) {
        reply->abort();
        response.error = QStringLiteral("The answer from '%1' is larger than %2 bytes")
                             .arg(shown(url))
                             .arg(max_body_bytes);
        reply->deleteLater();
        return response;
    }
    if (timed_out) {
        reply->abort();
        response.error = QStringLiteral("Request to '%1' timed out after %2 s")
                             .arg(shown(url))
                             .arg(timeout_ms / 1000.0);
        reply->deleteLater();
        return response;
    }

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // The attribute is not set when no HTTP answer arrived, for example after a refused
    // connection.
    response.status = status.isValid() ? status.toInt() : 0;
    response.content_type = last_header_value(reply->rawHeader("Content-Type"));
    const QByteArray location = reply->rawHeader("Location");
    if (response.status >= 300 && response.status <= 399 && !location.isEmpty()) {
        // Qt stopped at this redirect: too many of them, an unsupported scheme or a step
        // down from https to http.
        response.error =
            QStringLiteral("Redirect from '%1' to '%2' not followed")
                .arg(shown(answering), shown(answering.resolved(QUrl::fromEncoded(location))));
    } else if (response.status != 0 && (response.status < 200 || response.status > 299)) {
        // The reason phrase can be empty; the double space this leaves in "HTTP 404  for" is
        // reduced to one below.
        const QString reason =
            reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
        response.error = QStringLiteral("HTTP %1 %2 for '%3'")
                             .arg(response.status)
                             .arg(reason, shown(reply->url()))
                             .replace(QStringLiteral("  "), QStringLiteral(" "));
    } else if (reply->error() != QNetworkReply::NoError) {
        // Reached with status 0 or with a 2xx answer that broke off midway, so a truncated body
        // does not count as success.
        response.error = reply->errorString();
    } else {
        response.ok = true;
        response.body = reply->readAll();
    }
    // The manager is the reply's parent and would keep it until its own end, so every way out
    // after the request needs this call.
    reply->deleteLater();
    return response;
}

QByteArray last_header_value(const QByteArray& header) {
    bool quoted = false;
    int start = 0;
    for (int i = 0; i < header.size(); ++i) {
        // A comma inside quotes does not separate values. In "text/plain, text/html" the comma at
        // index 10 sets `start` to 11, and trimming removes the space; without a comma the whole
        // header is returned.
        if (header.at(i) == '"')
            quoted = !quoted;
        else if (header.at(i) == ',' && !quoted)
            start = i + 1;
    }
    return header.mid(start).trimmed();
}

QByteArray charset_of_content_type(const QByteArray& content_type) {
    const QList<QByteArray> parts = content_type.split(';');
    // Part 0 is the media type itself, so parameters start at 1. The first charset parameter
    // decides, even if its value is empty.
    for (int i = 1; i < parts.size(); ++i) {
        const QByteArray part = parts[i].trimmed();
        const int eq = part.indexOf('=');
        if (eq < 0 || part.left(eq).trimmed().toLower() != "charset")
            continue;
        QByteArray value = part.mid(eq + 1).trimmed();
        // The size test keeps a lone quote from counting as both the opening and the closing one.
        if (value.size() >= 2 && (value.startsWith('"') || value.startsWith('\'')) &&
            value.endsWith(value.at(0)))
            value = value.mid(1, value.size() - 2).trimmed();
        return value;
    }
    return QByteArray();
}

DecodedText decode_by_content_type(const QByteArray& body, const QByteArray& content_type) {
    DecodedText result;
    QByteArray charset = charset_of_content_type(content_type);
    if (charset.isEmpty())
        charset = "UTF-8";
    // The codec belongs to Qt and must not be deleted here; an unknown name gives null.
    QTextCodec* codec = QTextCodec::codecForName(charset);
    if (!codec) {
        result.error =
            QStringLiteral("Unknown character set '%1'").arg(QString::fromLatin1(charset));
        return result;
    }
    // Without a conversion state every invalid or cut-off sequence becomes U+FFFD.
    result.text = codec->toUnicode(body);
    result.ok = true;
    return result;
}

DecodedText decode_utf8_strict(const QByteArray& body) {
    DecodedText result;
    QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
    result.text =
        QTextCodec::codecForName("UTF-8")->toUnicode(body.constData(), body.size(), &state);
    // `remainingChars` catches a body cut off inside a character, such as one ending in E6 B3
    // without the A8 that completes "注"; `invalidChars` alone would miss it. An empty body passes
    // as empty text.
    if (state.invalidChars > 0 || state.remainingChars > 0) {
        result.text.clear();
        result.error = QStringLiteral("The answer is not valid UTF-8");
        return result;
    }
    result.ok = true;
    return result;
}

} // namespace web
