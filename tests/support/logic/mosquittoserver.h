#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <map>
#include <memory>
#include <vector>

// Debian's mosquitto for one test suite: TLS only, on a free loopback port,
// with a certificate from a throw-away CA and a password file with two
// accounts (the program's and the peer's), no anonymous access, no
// persistence. Its own log goes to a file in its directory. The peer is
// mosquitto_sub / mosquitto_pub, a client of another make.
class MosquittoServer {
  public:
    // Throws std::runtime_error with the reason when it cannot start.
    MosquittoServer();
    ~MosquittoServer();
    MosquittoServer(const MosquittoServer&) = delete;
    MosquittoServer& operator=(const MosquittoServer&) = delete;

    // Stops it, or starts it again on the same port.
    void stoppe();
    void starte();

    quint16 port() const { return port_; }
    QString caDatei() const;
    QString fremdeCaDatei() const;

    // The program's account. Every password here carries "Kv-Mqtt-Geheim",
    // which no test output may show.
    static QString benutzer() { return QStringLiteral("kelvaro"); }
    static QString passwort() { return QStringLiteral("Kv-Mqtt-Geheim-1"); }

    // The peer: one message sent (QoS 1), the event loop running meanwhile.
    bool sende(const QString& topic, const QByteArray& text, bool behalten = false);
    // The retained messages under `filter` as the peer finds them on subscribing.
    std::map<QString, QByteArray> behalten(const QString& filter);

    // A peer that keeps listening under `filter` from its start on.
    class Mitleser {
      public:
        Mitleser(MosquittoServer& server, const QString& filter);
        ~Mitleser();
        // Runs the event loop until a message on `topic` whose text contains
        // `teil` has come, at most `grenzeMs`; the text, or empty.
        QByteArray warteAuf(const QString& topic, const QByteArray& teil = {},
                            int grenzeMs = 10000);
        // What came on `topic`, oldest first.
        std::vector<QByteArray> auf(const QString& topic);
        std::vector<std::pair<QString, QByteArray>> alle();

      private:
        void lies();
        QProcess p_;
        QByteArray rest_;
        std::vector<std::pair<QString, QByteArray>> nachrichten_;
    };

  private:
    QStringList peer() const;

    QTemporaryDir dir_;
    QProcess prozess_;
    quint16 port_ = 0;
};
