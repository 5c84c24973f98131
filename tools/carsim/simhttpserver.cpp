#include "simhttpserver.h"

#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>
#include <memory>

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
        case 301:
            return "Moved Permanently";
        case 302:
            return "Found";
        case 303:
            return "See Other";
        case 307:
            return "Temporary Redirect";
        case 308:
            return "Permanent Redirect";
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

// Answers outside the plain case are written by hand: the responder of Qt HTTP
// Server 6.4 must not outlive the request it was made for. The connection is
// closed afterwards, so a head without Content-Length ends with the connection.
QByteArray rawHead(const HttpAnswer& a, bool withLength) {
    QByteArray out = "HTTP/1.1 " + QByteArray::number(a.status) + ' ' + reason(a.status) + "\r\n";
    out += "Content-Type: " + a.contentType + "\r\n";
    for (const auto& [k, v] : a.headers) {
        out += k + ": " + v + "\r\n";
    }
    if (withLength) {
        out += "Content-Length: " + QByteArray::number(a.body.size()) + "\r\n";
    }
    out += "Connection: close\r\n\r\n";
    return out;
}

// One byte of the body per tick; the timer is the socket's child and dies with it.
void trickle(QTcpSocket* s, const QByteArray& body, int everyMs) {
    auto* takt = new QTimer(s);
    takt->setTimerType(Qt::PreciseTimer);
    takt->setInterval(everyMs);
    auto gesendet = std::make_shared<qsizetype>(0);
    const auto weiter = [s, takt, body, gesendet] {
        if (*gesendet >= body.size()) {
            takt->stop();
            s->disconnectFromHost();
            return;
        }
        s->write(body.mid((*gesendet)++, 1));
    };
    QObject::connect(takt, &QTimer::timeout, s, weiter);
    if (body.isEmpty()) {
        weiter();
    } else {
        takt->start();
    }
}

// Keeps at most a few chunks in the socket's buffer and tops it up as the
// client reads, so the simulator's memory stays flat however long it runs.
void stream(QTcpSocket* s) {
    constexpr qint64 groesse = 64 * 1024;
    constexpr qint64 vorrat = 4 * groesse;
    static const QByteArray stueck(groesse, 'a');
    const auto nachfuellen = [s] {
        while (s->state() == QAbstractSocket::ConnectedState && s->bytesToWrite() < vorrat) {
            if (s->write(stueck) <= 0) {
                return;
            }
        }
    };
    QObject::connect(s, &QTcpSocket::bytesWritten, s, nachfuellen);
    nachfuellen();
}

void deliver(QTcpSocket* s, const HttpAnswer& a) {
    switch (a.delivery) {
        case Delivery::HangUp:
            s->abort();
            return;
        case Delivery::CutAfterHead:
            s->write(rawHead(a, true));
            s->disconnectFromHost();
            return;
        case Delivery::Trickle:
            s->write(rawHead(a, true));
            trickle(s, a.body, a.trickleMs);
            return;
        case Delivery::Endless:
            s->write(rawHead(a, false) + a.body);
            stream(s);
            return;
        case Delivery::Full:
            s->write(rawHead(a, true) + a.body);
            s->disconnectFromHost();
            return;
    }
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
    if (a.delivery == Delivery::Full && a.delayMs == 0 && a.headers.isEmpty()) {
        makeResponder(request, socket)
            .write(a.body, {{"Content-Type", a.contentType}, {"Connection", "close"}},
                   QHttpServerResponder::StatusCode(a.status));
        socket->disconnectFromHost();
        return true;
    }
    // Everything else leaves outside the server's read handler, which still uses
    // the socket. The timer dies with the server; a client that gave up has
    // closed the socket.
    const QPointer<QTcpSocket> s(socket);
    QTimer::singleShot(a.delayMs, this, [s, a] {
        if (s && s->state() == QAbstractSocket::ConnectedState) {
            deliver(s, a);
        }
    });
    return true;
}

void SimHttpServer::missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) {
    makeResponder(request, socket).write(QHttpServerResponder::StatusCode::NotFound);
}

}  // namespace carsim
