#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "cycle/programmlauf.h"
#include "heim/mqtteinstellungen.h"
#include "heim/mqttverbindung.h"

// The car's state and the user's commands over MQTT, for home automation.
// The same in the window and the service: it listens to the program run,
// publishes what changed after each piece of its work (retained, one topic
// per value and one JSON document of all), and hands commands from the
// broker to the run's commands, answering each with its outcome. It never
// makes the run wait: publishing only hands messages to the connection.
class HeimBruecke : public QObject {
    Q_OBJECT
  public:
    // Reads the settings from the documents folder and connects when the link
    // is on; made before the run starts, it publishes the state once the
    // start-up has read the records.
    HeimBruecke(Programmlauf& lauf, QString dokumente, QObject* parent = nullptr);
    ~HeimBruecke() override;

    // The one of this process, if there is one (the settings screen uses it).
    static HeimBruecke* aktuell();

    const MqttEinstellungen& einstellungen() const { return einstellungen_; }
    // Stores the settings (mode 0600) and applies them: reconnects, and
    // removes the discovery when it was switched off. The reason when they
    // are not taken or cannot be stored.
    std::optional<MqttGrund> uebernehme(const MqttEinstellungen& neu);

    enum class Lage { aus, verbindet, verbunden };
    Lage lage() const;
    // Why the last attempt failed; empty when connected or off.
    QString lagetext() const { return verbindung_.letzterFehler(); }
    std::optional<MqttGrund> lagegrund() const { return verbindung_.letzterGrund(); }

    MqttVerbindung& verbindung() { return verbindung_; }

    // The values as published now, for each topic under the prefix; none for
    // one never received (its retained message is cleared).
    std::vector<std::pair<QString, std::optional<QByteArray>>> zustand() const;
    // All of them in one JSON object, unknown ones null.
    QByteArray zustandJson() const;

    // Car commands of one kind at most this often; settings commands share
    // the message budget below.
    static constexpr int kBefehlAbstandSekunden = 60;
    // Messages on the command topics per minute; more are dropped unread.
    static constexpr int kNachrichtenProMinute = 20;

  signals:
    void lageGeaendert();

  private:
    void anwenden();
    void beiVerbindung();
    void veroeffentliche();
    void beiNachricht(const QString& topic, const QByteArray& text, bool behalten);
    void ausgang(const QString& befehl, const QString& art, const QString& grund);
    QCoro::Task<> fuehreAus(QString befehl, QByteArray text);
    QString topic(const QString& name) const;
    void erkennungSenden(bool an);

    Programmlauf& lauf_;
    QString dokumente_;
    MqttEinstellungen einstellungen_;
    MqttVerbindung verbindung_;
    std::map<QString, std::optional<QByteArray>> gesendet_;  // what the broker holds of us
    std::map<QString, QDateTime> letzterBefehl_;             // car command kind → when
    QDateTime budgetSeit_;
    int budget_ = 0;
    bool flutGemeldet_ = false;
    bool geladen_ = false;  // the start-up has read the records
    QString erkennungVin_;  // the car the discovery was sent for
};
