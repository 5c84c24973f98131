#pragma once

#include <qcoro/qcorotask.h>
#include <QFuture>
#include <QString>
#include <map>
#include <memory>

#include "records/configproxyserver.h"
#include "server/mongoverbindung.h"
#include "store/serverspeicher.h"

// How this process reaches servers. Production trusts the system's
// certificate authorities; a test adds its own throw-away one.
struct MongoEinstellungen {
    QString tlsCaDatei;
};

// The result of an open: the connection, or the error text that says why there is none.
struct MongoOeffnung {
    std::unique_ptr<MongoVerbindung> verbindung;
    QString fehler;
};

// What a worker's open hands back: the client, or why there is none.
struct Rohoeffnung {
    mongo::Geteilt client;
    QString fehler;
};

// The server database access: opening connections, the collections, the
// access test and the account commands. An open proves itself with a ping,
// always over TLS with the certificate checked, authenticated against
// "admin". Outside a session every operation opens its own connection and
// closes it again; within one, opens with the same settings share one client.
class MongoZugang : public ServerZugang {
  public:
    explicit MongoZugang(MongoEinstellungen einstellungen = {});

    // A failure is added to the connection log without waiting, mapped to the
    // short texts where it is one of the three failures a user can act on.
    // verbindungsString: a full connection string in place of host and port
    // (its own user name and password are not used).
    QCoro::Task<MongoOeffnung> openDB(QString host, QString port, QString userName,
                                      QString passwort, QString datenbank,
                                      QString verbindungsString = {});
    QCoro::Task<ServerOeffnung> openUserDB(ConfigProxyServer konto) override;
    void sitzungBeginnen() override;
    void sitzungBeenden() override;

    // How many logins this access has started so far (one per open outside
    // a session, one per settings within one).
    int anmeldungen() const { return anmeldungen_; }

    // The twelve collections of the account's database; "ok" or a failure's text.
    QCoro::Task<QString> createCollections(ConfigProxyServer konto);
    // The error text of opening the account's database, empty when it works.
    QCoro::Task<QString> testeZugang(ConfigProxyServer konto);

    // The account operations yield "ok", the open's error text or the server's "errmsg".
    QCoro::Task<QString> createMongoUserMitDb(ConfigProxyServer konto);
    QCoro::Task<QString> createMongoUserRollen(ConfigProxyServer konto);
    QCoro::Task<QString> changeMongoUserPw(ConfigProxyServer konto, QString neuesPasswort);
    QCoro::Task<QString> deleteMongoDB(ConfigProxyServer konto);
    QCoro::Task<QString> deleteMongoUser(ConfigProxyServer konto);

  private:
    QCoro::Task<MongoOeffnung> openAdmin(const ConfigProxyServer& konto);
    // Sends the command, closes the connection; the command's own secrets stay out of the result.
    QCoro::Task<QString> sende(MongoOeffnung oeffnung, Json befehl, QStringList geheimnisse = {});

    MongoEinstellungen einstellungen_;
    int sitzungen_ = 0;
    int anmeldungen_ = 0;
    // The opens of the sessions now open, by their settings.
    std::map<QString, QFuture<Rohoeffnung>> sitzung_;
};

// Makes the server access the registry's one; the application's start calls it once.
std::shared_ptr<MongoZugang> installiereMongoZugang(MongoEinstellungen einstellungen = {});

// The registry's server access, if it is this one.
MongoZugang* mongoZugang();
