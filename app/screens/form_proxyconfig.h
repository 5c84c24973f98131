// The server screen: the server's address, this installation's account and
// the public account that creates it; creating, testing, pairing, changing
// the password, removing the account, and server use on or off. Its texts
// are fixed German texts.
#pragma once

#include <qcoro/qcorotask.h>
#include <QString>

#include "kit/bildschirm.h"
#include "records/configproxyserver.h"

class Schiebeschalter;
class Passwortfeld;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;
class Titelleiste;

class FormServerConfig : public Bildschirm {
    Q_OBJECT
  public:
    explicit FormServerConfig(QWidget* parent = nullptr);

    // Leaving always saves the screen first.
    void zurueck() override;

    // The actions; each ends in a dialog where the server refused or failed.
    QCoro::Task<> proxySchalten();
    void userErzeugtSchalten();
    void zweithandySchalten(bool an);
    QCoro::Task<> hauptknopf();
    QCoro::Task<> passwortAendern();
    QCoro::Task<> userLoeschen();
    // Hands the screen's state to the registry and saves the records.
    QCoro::Task<> speichern();

    const ConfigProxyServer& bearbeitet() const { return bearbeitet_; }
    Titelleiste* titelleiste() const { return titelleiste_; }
    Schiebeschalter* proxySchalter() const { return proxy_; }
    Schiebeschalter* userSchalter() const { return user_; }
    Schiebeschalter* logSchalter() const { return log_; }
    Schiebeschalter* zweithandySchalter() const { return zweithandy_; }
    QLineEdit* oeffentlicherUser() const { return oeffentlich_; }
    Passwortfeld* oeffentlichesPasswort() const { return oeffentlichPw_; }
    QLineEdit* loginName() const { return login_; }
    Passwortfeld* passwort() const { return passwort_; }
    QLineEdit* adresse() const { return adresse_; }
    QLineEdit* port() const { return port_; }
    Passwortfeld* verbindungsString() const { return verbindungsString_; }
    QPushButton* hauptKnopf() const { return haupt_; }
    QPushButton* passwortKnopf() const { return pwAendern_; }
    QPushButton* loeschenKnopf() const { return loeschen_; }

  private:
    // What the overlay of an account action says runs.
    QString laeuftText(const char* knopf) const;
    void neuZeichnen();
    // Runs one action at a time; a click during a running one does nothing.
    void starte(QCoro::Task<> (FormServerConfig::*aktion)());
    QCoro::Task<> speichernUndSchliessen();

    ConfigProxyServer bearbeitet_;
    bool proxyAn_;
    bool userErzeugt_;
    bool deleteServerLog_;
    bool zweithandyAn_ = false;
    bool laeuft_ = false;

    Titelleiste* titelleiste_;
    Schiebeschalter* proxy_;
    Schiebeschalter* user_;
    Schiebeschalter* log_;
    Schiebeschalter* zweithandy_;
    QWidget* ohneUser_;
    QLineEdit* oeffentlich_;
    Passwortfeld* oeffentlichPw_;
    QLineEdit* login_;
    Passwortfeld* passwort_;
    QLineEdit* adresse_;
    QLineEdit* port_;
    Passwortfeld* verbindungsString_;
    QPushButton* haupt_;
    QWidget* kontoKnoepfe_;
    QPushButton* pwAendern_;
    QPushButton* loeschen_;
};
