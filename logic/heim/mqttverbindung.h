#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>
#include <chrono>
#include <memory>
#include <optional>

#include "heim/mqttgrund.h"

struct mosquitto;
class QSocketNotifier;

// One MQTT connection driven by the Qt event loop: libmosquitto's socket is
// watched by socket notifiers, its keep-alive by a timer, so no thread of its
// own and nothing ever blocks the loop for the broker (only the name lookup
// before the first connect waits for the resolver). Once started it stays
// connected: a lost or refused connection is tried again after a pause that
// doubles up to a bound. While it is down nothing is queued: sende() says
// no, and the owner republishes after `verbunden`.
class MqttVerbindung : public QObject {
    Q_OBJECT
  public:
    struct Ziel {
        QString host;
        int port = 1883;
        bool tls = false;
        QString caDatei;  // empty with TLS: the system's CAs
        QString benutzer;
        QString passwort;
        QString clientId;
        QString willTopic;  // retained with `willText` when the link is lost
        QByteArray willText;
    };

    explicit MqttVerbindung(QObject* parent = nullptr);
    ~MqttVerbindung() override;
    MqttVerbindung(const MqttVerbindung&) = delete;
    MqttVerbindung& operator=(const MqttVerbindung&) = delete;

    // Connects to `ziel` and keeps the connection; a running one ends first.
    void starte(Ziel ziel);
    // Ends the connection with a goodbye (the broker does not send the will)
    // and stops trying.
    void stoppe();

    bool istVerbunden() const { return verbunden_; }
    // Hands a message to the connection; false while it is down.
    bool sende(const QString& topic, const QByteArray& text, bool behalten);
    bool abonniere(const QString& muster);

    // The pause after a failed attempt: `erste`, doubled each time, at most `hoechste`.
    void setzePausen(std::chrono::milliseconds erste, std::chrono::milliseconds hoechste);
    std::chrono::milliseconds hoechstePause() const { return hoechste_; }

    // Cuts the connection without a goodbye, as a lost network would.
    void trenneHart();

    // Why the last attempt failed, for the settings screen; none when connected.
    std::optional<MqttGrund> letzterGrund() const { return letzterGrund_; }
    // The same in English, for the journal; empty when connected.
    QString letzterFehler() const { return letzterGrund_ ? letzterGrund_->text() : QString(); }

  signals:
    void verbunden();
    void getrennt();
    // An attempt failed; letzterFehler() says why.
    void gescheitert();
    // `behalten`: the broker kept it and hands it on because we subscribed.
    void nachricht(const QString& topic, const QByteArray& text, bool behalten);

  private:
    static void beiVerbindung(mosquitto*, void* selbst, int rc);
    static void beiTrennung(mosquitto*, void* selbst, int rc);
    static void beiNachricht(mosquitto*, void* selbst, const struct mosquitto_message* n);
    static void beiLog(mosquitto*, void* selbst, int stufe, const char* text);

    void versuche();
    void verbindeMit(const QString& adresse);
    void lies();
    void schreibe();
    void pflege();
    // Whether the socket holds an error; if so the attempt is over.
    bool verbindungsfehler();
    void schreibbereit();
    // After a libmosquitto call: a failure ends this attempt.
    void pruefe(int rc);
    void verloren(const MqttGrund& grund);
    // A failure the system reported by its error number.
    void verlorenMitFehlernummer(int nummer);
    void abbauen();
    void melde(const MqttGrund& grund);

    Ziel ziel_;
    bool laeuft_ = false;
    bool verbunden_ = false;
    mosquitto* m_ = nullptr;
    std::unique_ptr<QSocketNotifier> lesen_;
    std::unique_ptr<QSocketNotifier> schreiben_;
    QTimer pflegeTakt_;
    QTimer wiederholung_;
    QTimer frist_;
    std::chrono::milliseconds erste_{1000};
    std::chrono::milliseconds hoechste_{30000};
    std::chrono::milliseconds naechste_{1000};
    std::optional<MqttGrund> letzterGrund_;
    QString gemeldet_;   // the failure last written out, so that a streak says it once
    QString tlsFehler_;  // what the TLS layer said during this attempt
    std::optional<MqttGrund> abgewiesen_;  // the broker's refusal of this attempt
    int lookupId_ = -1;
};
