/*
 * Plays the remote side for a client under test: it accepts a connection, reads the request's
 * header section, records it and writes back a prepared answer. A test registers answers by target
 * or sets a handler, builds addresses with url(), and inspects requests() afterwards. Bytes
 * collect in a buffer for each socket until the headers are complete, then become a Request, which
 * selects the Response. An answered connection is closed, so each redirect hop arrives on a new
 * one. Call use_tls() before url(), because the scheme follows the certificate.
 */
#pragma once

// A tiny HTTP/1.1 server on 127.0.0.1 for the web tests. It lives in the test's thread: it
// answers while the client under test waits in its local event loop, so no test needs threads
// and nothing ever leaves the machine.

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>
#include <QUrlQuery>

#include <functional>

namespace testweb {

struct Request {
    QByteArray method;
    QByteArray target;                    // as sent, e.g. "/w/api.php?action=query&..."
    QMap<QByteArray, QByteArray> headers; // names in lower case

    // Without a question mark the whole target is the path; "/w/api.php?action=query" has it at
    // index 10, so the first 10 bytes remain.
    QByteArray path() const {
        return target.left(target.indexOf('?') < 0 ? target.size() : target.indexOf('?'));
    }
    // A decoded query item, e.g. query_item("srsearch").
    QString query_item(const QString& name) const {
        const QUrl url = QUrl::fromEncoded("http://h" + target);
        return QUrlQuery(url).queryItemValue(name, QUrl::FullyDecoded);
    }
};

struct Response {
    int status = 200;
    QByteArray reason = "OK";
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    bool never_answer = false; // keep the connection open and silent (a slow server)

    static Response ok(const QByteArray& body,
                       const QByteArray& content_type = "text/html; charset=utf-8") {
        Response r;
        r.body = body;
        r.headers.append(qMakePair(QByteArray("Content-Type"), content_type));
        return r;
    }
    static Response status_only(int status, const QByteArray& reason) {
        Response r;
        r.status = status;
        r.reason = reason;
        r.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("text/plain")));
        r.body = reason;
        return r;
    }
    // The location is sent as given, so it may be relative or absolute, with any scheme. The
    // answer keeps the text/plain type of status_only(), which lets a test notice a client that
    // reports a hop's type instead of the final page's.
    static Response redirect(const QByteArray& location, int status = 302) {
        Response r = status_only(status, "Found");
        r.headers.append(qMakePair(QByteArray("Location"), location));
        return r;
    }
    static Response silent() {
        Response r;
        r.never_answer = true;
        return r;
    }
};

// Accepts plain connections, or TLS ones once it has a certificate and its key.
class ListeningSocket : public QTcpServer {
public:
    // Read anew for each incoming connection, so a change affects only connections accepted later.
    QSslCertificate certificate;
    QSslKey key;

protected:
    void incomingConnection(qintptr descriptor) override {
        if (certificate.isNull()) {
            QTcpServer::incomingConnection(descriptor);
            return;
        }
        auto* socket = new QSslSocket(this);
        if (!socket->setSocketDescriptor(descriptor)) {
            delete socket;
            return;
        }
        socket->setLocalCertificate(certificate);
        socket->setPrivateKey(key);
        // A socket made here must be queued by hand, or nextPendingConnection() would not return
        // it. From then on it is handled like a plain one: readyRead delivers decrypted bytes.
        addPendingConnection(socket);
        socket->startServerEncryption();
    }
};

class LocalHttpServer : public QObject {
public:
    using Handler = std::function<Response(const Request&)>;

    // Port 0 lets the system pick a free port, so servers can run side by side; port() tells which
    // one it was.
    LocalHttpServer() {
        QObject::connect(&_server, &QTcpServer::newConnection, this,
                         [this] { accept_connections(); });
        _server.listen(QHostAddress::LocalHost, 0);
    }

    bool listening() const { return _server.isListening(); }
    quint16 port() const { return _server.serverPort(); }
    QString host() const { return QStringLiteral("127.0.0.1:%1").arg(port()); }
    QString url(const QString& path) const {
        return (_server.certificate.isNull() ? QStringLiteral("http://")
                                             : QStringLiteral("https://")) +
               host() + path;
    }
    // Serves https from now on, with this certificate (the client has to accept it).
    void use_tls(const QSslCertificate& certificate, const QSslKey& key) {
        _server.certificate = certificate;
        _server.key = key;
    }

    // Exact request targets first, then the handler, else 404.
    void route(const QByteArray& target, const Response& response) { _routes[target] = response; }
    void set_handler(Handler handler) { _handler = std::move(handler); }

    const QList<Request>& requests() const { return _requests; }
    void clear_requests() { _requests.clear(); }

private:
    void accept_connections() {
        while (QTcpSocket* socket = _server.nextPendingConnection()) {
            // The socket now belongs to this object rather than to the listening socket, and is
            // deleted at the latest with it.
            socket->setParent(this);
            QObject::connect(socket, &QTcpSocket::readyRead, this,
                             [this, socket] { read_request(socket); });
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    }

    void read_request(QTcpSocket* socket) {
        // A request may arrive in pieces, so the bytes are kept until the blank line that ends the
        // headers. A request body is not read.
        QByteArray& buffer = _buffers[socket];
        buffer += socket->readAll();
        const int end = buffer.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        const QList<QByteArray> lines = buffer.left(end).split('\n');
        // This ends the life of the buffer reference; the lines are copies and stay valid.
        _buffers.remove(socket);
        Request request;
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        request.method = first.value(0);
        request.target = first.value(1);
        for (int i = 1; i < lines.size(); ++i) {
            const int colon = lines[i].indexOf(':');
            if (colon > 0)
                request.headers[lines[i].left(colon).trimmed().toLower()] =
                    lines[i].mid(colon + 1).trimmed();
        }
        // Recorded before the answer is chosen, so silent and 404 exchanges are counted too.
        _requests.append(request);

        Response response;
        if (_routes.contains(request.target))
            response = _routes.value(request.target);
        else if (_handler)
            response = _handler(request);
        else
            response = Response::status_only(404, "Not Found");
        if (response.never_answer)
            return;

        QByteArray out =
            "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + response.reason + "\r\n";
        for (const auto& header : response.headers)
            out += header.first + ": " + header.second + "\r\n";
        out += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
        out += "Connection: close\r\n\r\n";
        out += response.body;
        socket->write(out);
        // Closes only after the pending bytes are written; the disconnected signal then deletes
        // the socket.
        socket->disconnectFromHost();
    }

    ListeningSocket _server;
    QMap<QByteArray, Response> _routes;
    Handler _handler;
    QList<Request> _requests;
    QMap<QTcpSocket*, QByteArray> _buffers;
};

} // namespace testweb
