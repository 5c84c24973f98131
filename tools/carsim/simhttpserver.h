#pragma once

#include <QAbstractHttpServer>
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <functional>

namespace carsim {

// One request as the simulator sees it, copied out of the server's parser.
struct HttpRequest {
    QByteArray method;  // "GET", "POST", ...
    QString path;       // decoded, with the leading "/"
    QString query;      // as sent, without "?"
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;

    // Header names are case-insensitive; an absent header gives a null array.
    QByteArray header(QByteArrayView name) const;
};

// How an answer leaves the server.
enum class Delivery {
    Full,
    // Status line and head (with the body's Content-Length), then the connection
    // closes before the body: the client gets a transport error for exactly this
    // request.
    CutAfterHead,
    // The connection closes without a byte. QNetworkAccessManager then sends the
    // same request again by itself, once or more depending on the connection's
    // history, so the simulator sees more calls than the client made.
    HangUp,
    // Head (with Content-Length) at once, then the body one byte every
    // `trickleMs` real milliseconds: the client never waits in silence for long.
    Trickle,
    // Head without Content-Length, the body, then the byte 'a' for ever, written
    // whenever the socket's buffer runs low, until the client closes.
    Endless,
};

// What to do with a request: answer it, at once or after a real-time delay.
struct HttpAnswer {
    int status = 200;
    QByteArray contentType = "application/json";
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;  // beside Content-Type and Content-Length
    int delayMs = 0;
    Delivery delivery = Delivery::Full;
    int trickleMs = 0;
};

// Qt HTTP Server parses the requests; the routes are ours. QAbstractHttpServer
// hands over the socket itself, which the simulator needs for the faults that
// QHttpServer's routes cannot express: answering late, hanging up and sending a
// body over time. Every connection carries one request ("Connection: close").
// A streamed answer lives on its socket and ends with it, so a client that goes
// away leaves nothing behind and the event loop never blocks.
class SimHttpServer : public QAbstractHttpServer {
    Q_OBJECT
  public:
    using Handler = std::function<HttpAnswer(const HttpRequest&)>;
    explicit SimHttpServer(Handler handler, QObject* parent = nullptr);

  protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
    void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override;

  private:
    Handler handler_;
};

}  // namespace carsim
