#include "paarung.h"

#include "globals.h"
#include "ladedaten.h"
#include "serverspeicher.h"
#include "speicherdaten.h"

QCoro::Task<> ladeVonMongoDatenAlles(QString key) {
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
    for (const char* key : {"config", "logging", "ladeKlimaKonfig", "arbeitsdaten",
                            "daciaAnmeldedaten", "proxydaten", "extern"}) {
        co_await ladeVonMongoDatenAlles(QString::fromLatin1(key));
    }
    globals::configProxyServer->deleteServerLog = false;
    co_await speicherDaten(QStringLiteral("proxydaten"));
    co_await ladeAutodaten();
}
