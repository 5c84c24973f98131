#pragma once

#include "cycle/serverkonto.h"

// The server account on the MongoDB server access of the process, as the
// window hands it to the server screen. Without an installed access every
// operation says "Kein Serverzugang".
class MongoKonto : public Serverkonto {
  public:
    QCoro::Task<QString> anlegen(ConfigProxyServer konto) override;
    QCoro::Task<QString> testeZugang(ConfigProxyServer konto) override;
    QCoro::Task<QString> passwortAendern(ConfigProxyServer konto, QString neuesPasswort) override;
    QCoro::Task<QString> loeschen(ConfigProxyServer konto) override;
    QCoro::Task<> paaren() override;
    QCoro::Task<QString> nutzungMelden() override;
};
