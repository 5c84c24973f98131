/*
 * Saves registry records locally and on the server. speicherDaten treats the server as optional:
 * if the open fails, the local save still runs and no error is returned. changeProxy writes to the
 * server alone and hands the open error back to its caller.
 */
#include "speicherdaten.h"

#include "clock.h"
#include "globals.h"
#include "ladedaten.h"
#include "schluessel.h"
#include "serverspeicher.h"

QCoro::Task<> speicherDaten(QString key) {
    std::unique_ptr<ServerVerbindung> verbindung;
    if (serverBenutzt()) {
        ServerOeffnung o =
            co_await globals::serverZugang()->openUserDB(*globals::configProxyServer);
        if (o.fehler.isEmpty()) {
            verbindung = std::move(o.verbindung);
        }
    }
    const Schluessel* s = schluessel(key);
    // This key replaces the server's log with a newly created one and leaves the local log as it
    // is.
    if (key == QLatin1String("dropMongoLogging")) {
        if (verbindung) {
            co_await verbindung->saveData(QStringLiteral("logging"), Logging::create().toJson());
        }
    } else if (s != nullptr && s->speicherbar) {
        // The time is set before the record is serialised, so the server copy and the local copy
        // carry the same value.
        if (key == QLatin1String("arbeitsdaten")) {
            globals::arbeitsdaten->letztesSpeichern = jetzt();
        }
        // The record is taken from the registry now, after the connection has opened.
        if (verbindung && s->serverSchreiben) {
            co_await verbindung->saveData(key, s->alsJson());
        }
        s->speichereLokal();
    }
    if (verbindung) {
        verbindung->close();
    }
}

QCoro::Task<QString> changeProxy() {
    ServerZugang* zugang = globals::serverZugang();
    if (zugang == nullptr) {
        co_return QStringLiteral("Kein Serverzugang");
    }
    ServerOeffnung o = co_await zugang->openUserDB(*globals::configProxyServer);
    if (!o.fehler.isEmpty()) {
        co_return o.fehler;
    }
    co_await o.verbindung->saveData(QStringLiteral("proxydaten"),
                                    globals::configProxyServer->toJson());
    o.verbindung->close();
    co_return QStringLiteral("ok");
}
