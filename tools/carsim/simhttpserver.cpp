#include "simhttpserver.h"

#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

namespace carsim {

namespace {

QByteArray methodText(QHttpServerRequest::Method m) {
    using M = QHttpServerRequest::Method;
    switch (m) {
        case M::Get:
            return "GET";
        case M::Put:
            return "PUT";
        case M::Delete:
            return "DELETE";
        case M::Post:
            return "POST";
        case M::Head:
            return "HEAD";
        case M::Options:
            return "OPTIONS";
        case M::Patch:
            return "PATCH";
        case M::Connect:
            return "CONNECT";
        case M::Trace:
            return "TRACE";
        default:
            return "UNKNOWN";
    }
}

QByteArray reason(int status) {
    switch (status) {
        case 200:
            return "OK";
        case 400:
            return "Bad Request";
        case 401:
            return "Unauthorized";
        case 403:
            return "Forbidden";
        case 404:
            return "Not Found";
        case 405:
            return "Method Not Allowed";
        case 500:
            return "Internal Server Error";
        case 502:
            return "Bad Gateway";
        case 503:
            return "Service Unavailable";
        case 504:
            return "Gateway Timeout";
        default:
            return "Status";
    }
}

// A late answer is written by hand: the responder of Qt HTTP Server 6.4 must not
// outlive the request it was made for. The connection is closed afterwards.
QByteArray rawAnswer(const HttpAnswer& a) {
    QByteArray out = "HTTP/1.1 " + QByteArray::number(a.status) + ' ' + reason(a.status) + "\r\n";
    out += "Content-Type: " + a.contentType + "\r\n";
    out += "Content-Length: " + QByteArray::number(a.body.size()) + "\r\n";
    out += "Connection: close\r\n\r\n";
    out += a.body;
    return out;
}

}  // namespace

QByteArray HttpRequest::header(QByteArrayView name) const {
    for (const auto& [k, v] : headers) {
        if (k.compare(name, Qt::CaseInsensitive) == 0) {
            return v;
        }
    }
    return {};
}

SimHttpServer::SimHttpServer(Handler handler, QObject* parent)
    : QAbstractHttpServer(parent), handler_(std::move(handler)) {}

bool SimHttpServer::handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) {
    HttpRequest r;
    r.method = methodText(request.method());
    r.path = request.url().path(QUrl::FullyDecoded);
    r.query = request.url().query(QUrl::FullyEncoded);
    r.headers = request.headers();
    r.body = request.body();

    const HttpAnswer a = handler_(r);
    const QPointer<QTcpSocket> s(socket);
    if (a.delivery == Delivery::Full && a.delayMs == 0) {
        makeResponder(request, socket)
            .write(a.body, {{"Content-Type", a.contentType}, {"Connection", "close"}},
                   QHttpServerResponder::StatusCode(a.status));
        socket->disconnectFromHost();
        return true;
    }
    // Late or broken answers leave outside the server's read handler, which still
    // uses the socket. The timer dies with the server; a client that gave up has
    // closed the socket.
    QTimer::singleShot(a.delayMs, this, [s, a] {
        if (!s || s->state() != QAbstractSocket::ConnectedState) {
            return;
        }
        if (a.delivery == Delivery::HangUp) {
            s->abort();
            return;
        }
        QByteArray roh = rawAnswer(a);
        if (a.delivery == Delivery::CutAfterHead) {
            roh.truncate(roh.indexOf("\r\n\r\n") + 4);
        }
        s->write(roh);
        s->disconnectFromHost();
    });
    return true;
}

void SimHttpServer::missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) {
    makeResponder(request, socket).write(QHttpServerResponder::StatusCode::NotFound);
}

}  // namespace carsim
