#pragma once

#include <qcoro/qcorotask.h>
#include <QString>

#include "records/configproxyserver.h"

// The server account's operations for the server screen, handed to it by the
// program run. The texts are the server access's own: "ok" or an error text
// for the account commands, empty or an error text for the access test.
class Serverkonto {
  public:
    virtual ~Serverkonto() = default;
    // The account with its database and collections.
    virtual QCoro::Task<QString> anlegen(ConfigProxyServer konto) = 0;
    // Whether the account opens its database.
    virtual QCoro::Task<QString> testeZugang(ConfigProxyServer konto) = 0;
    // A new password; `konto` holds the one that still opens the account.
    virtual QCoro::Task<QString> passwortAendern(ConfigProxyServer konto,
                                                 QString neuesPasswort) = 0;
    virtual QCoro::Task<QString> loeschen(ConfigProxyServer konto) = 0;
    // Pairing as the second installation: the first one's records come over
    // from the server into the registry and the store. Throws what failed.
    virtual QCoro::Task<> paaren() = 0;
    // The server learns whether this installation uses it (the registry's
    // server settings); "ok" or an error text.
    virtual QCoro::Task<QString> nutzungMelden() = 0;
};
