/*
 * Fetches server documents key by key, opening and closing a connection for each, so a failed open
 * skips that key and the loop in copyMongoLokal goes on.
 */
#include "server/paarung.h"

#include "state/globals.h"
#include "store/ladedaten.h"
#include "store/serverspeicher.h"
#include "store/speicherdaten.h"

QCoro::Task<> ladeVonMongoDatenAlles(Schluessel key) {
    ServerZugang* zugang = globals::serverZugang();
    if (zugang == nullptr) {
        co_return;
    }
    ServerOeffnung o = co_await zugang->openUserDB(*globals::configProxyServer);
    if (!o.fehler.isEmpty()) {
        co_return;
    }
    std::optional<Json> dokument = co_await ladeMongoDaten(*o.verbindung, key);
    o.verbindung->close();
    co_await ladeEinzelne(key, true, std::move(dokument));
}

QCoro::Task<> copyMongoLokal() {
    const ServerSitzung sitzung;
    for (Schluessel key : {Schluessel::config, Schluessel::logging, Schluessel::ladeKlimaKonfig,
                           Schluessel::arbeitsdaten, Schluessel::daciaAnmeldedaten,
                           Schluessel::proxydaten, Schluessel::extern_}) {
        co_await ladeVonMongoDatenAlles(key);
    }
    // The load of the proxydaten key can bring in the flag from the server, so it is cleared after
    // the loop and saved before the vehicle data is loaded.
    globals::configProxyServer->deleteServerLog = false;
    co_await speicherDaten(Schluessel::proxydaten);
    co_await ladeAutodaten();
}
