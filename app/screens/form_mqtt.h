// The home-automation screen: the MQTT link's settings of this installation
// (broker, TLS, account, topic prefix, Home Assistant discovery) and how the
// link stands now. Saving stores them owner-only and reconnects at once.
#pragma once

#include <optional>

#include "heim/mqtteinstellungen.h"
#include "kit/bildschirm.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class Passwortfeld;

class FormMqtt : public Bildschirm {
    Q_OBJECT
  public:
    explicit FormMqtt(QWidget* parent = nullptr);
    ~FormMqtt() override;

    // The fields as settings.
    MqttEinstellungen eingabe() const;
    // Stores and applies them; the reason when they are not taken, in the
    // user's language.
    std::optional<QString> speichern();

    QCheckBox* anSchalter() const { return an_; }
    QLineEdit* hostFeld() const { return host_; }
    QSpinBox* portFeld() const { return port_; }
    QCheckBox* tlsSchalter() const { return tls_; }
    QLineEdit* caFeld() const { return ca_; }
    QLineEdit* benutzerFeld() const { return benutzer_; }
    Passwortfeld* passwortFeld() const { return passwort_; }
    QLineEdit* praefixFeld() const { return praefix_; }
    QCheckBox* erkennungSchalter() const { return erkennung_; }
    QPushButton* speichernKnopf() const { return speichern_; }
    QLabel* lage() const { return lage_; }

  private:
    void zeigeLage();

    QCheckBox* an_;
    QLineEdit* host_;
    QSpinBox* port_;
    QCheckBox* tls_;
    QLineEdit* ca_;
    QLineEdit* benutzer_;
    Passwortfeld* passwort_;
    QLineEdit* praefix_;
    QCheckBox* erkennung_;
    QPushButton* speichern_;
    QLabel* lage_;
    QLabel* fehler_;
};
