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
};

// What to do with a request: answer it, at once or after a real-time delay.
struct HttpAnswer {
    int status = 200;
    QByteArray contentType = "application/json";
    QByteArray body;
    int delayMs = 0;
    Delivery delivery = Delivery::Full;
};

// Qt HTTP Server parses the requests; the routes are ours. QAbstractHttpServer
// hands over the socket itself, which the simulator needs for the faults that
// QHttpServer's routes cannot express: answering late and hanging up.
// Every connection carries one request ("Connection: close").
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
