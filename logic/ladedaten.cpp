/*
 * Fills the registry's records by key, from the server's database or from the local store, and
 * refreshes the vehicle data from the cloud. ladeDaten picks the source and passes what it got to
 * ladeEinzelne, which applies it through the key's Schluessel entry; the log is merged instead of
 * replaced. The configProxyServer record steers the choice, so it is consulted anew for each key.
 */
#include "ladedaten.h"

#include "clock.h"
#include "daciabefehle.h"
#include "dbservice.h"
#include "fahrzeugsteuerung.h"
#include "globals.h"
#include "schluessel.h"
#include "sequenzen.h"
#include "serverspeicher.h"
#include "speicherdaten.h"

const QStringList listeBongo = {QStringLiteral("config"),          QStringLiteral("batteryStatus"),
                                QStringLiteral("cockpit"),         QStringLiteral("location"),
                                QStringLiteral("hvacStatus"),      QStringLiteral("logging"),
                                QStringLiteral("ladeKlimaKonfig"), QStringLiteral("arbeitsdaten"),
                                QStringLiteral("extern"),          QStringLiteral("statistik")};

bool serverBenutzt() {
    return globals::configProxyServer->proxyBenutzen && globals::serverZugang() != nullptr;
}

QCoro::Task<> ladeDaten(QString key) {
    // Two ways lead to the local record: a failed opening drops through to the last line, and a
    // server without a document passes an empty optional, which ladeEinzelne answers with
    // ladeLokal.
    if (serverBenutzt() && listeBongo.contains(key)) {
        ServerOeffnung o =
            co_await globals::serverZugang()->openUserDB(*globals::configProxyServer);
        if (o.fehler.isEmpty()) {
            std::optional<Json> dokument = co_await ladeMongoDaten(*o.verbindung, key);
            // The document is already held by value, so the connection need not stay open while
            // ladeEinzelne applies and saves it.
            o.verbindung->close();
            co_await ladeEinzelne(key, true, std::move(dokument));
            co_return;
        }
    }
    co_await ladeEinzelne(key, false, std::nullopt);
}

// The connection is taken by reference and must outlive the task; ladeDaten keeps it in `o` while
// it waits.
QCoro::Task<std::optional<Json>> ladeMongoDaten(ServerVerbindung& verbindung, QString key) {
    co_return co_await verbindung.loadData(key);
}

namespace {

// Takes the server's log lines that are new since the last merge to the front of the local log.
QCoro::Task<> mischeServerLog(const Json& dokument) {
    globals::logging.set(DBservice::lies<Logging>(sammlungen::LoggingDB));
    globals::lokaleDaten.set(DBservice::lies<LokaleDaten>(sammlungen::LokaleDatenDB));
    const QStringList server = Logging::fromJson(dokument).verbindungen;
    auto& lokal = globals::logging->verbindungen;
    // Lines run newest first, so everything ahead of the remembered line is new. With server D, C,
    // B, A and B remembered, the index is 2 and D, C go in front. An unknown marker gives -1 and
    // the whole server log is taken; index 0 adds nothing.
    const qsizetype bekannt = server.indexOf(globals::lokaleDaten->letzterLogeintrag);
    const QStringList neu = bekannt < 0 ? server : server.first(bekannt);
    lokal = neu + lokal;
    if (!server.isEmpty()) {
        globals::lokaleDaten->letzterLogeintrag = server.first();
    }
    globals::logging->deleteLastelement();
    if (globals::configProxyServer->deleteServerLog) {
        co_await speicherDaten(QStringLiteral("dropMongoLogging"));
    }
    DBservice::schreibe(sammlungen::LokaleDatenDB, *globals::lokaleDaten);
    DBservice::schreibe(sammlungen::LoggingDB, *globals::logging);
}

}  // namespace

QCoro::Task<> ladeEinzelne(QString key, bool serverGelesen, std::optional<Json> dokument) {
    const Schluessel* s = schluessel(key);
    if (s == nullptr) {
        co_return;
    }
    if (serverGelesen && dokument) {
        if (key == QLatin1String("logging")) {
            co_await mischeServerLog(*dokument);
        } else {
            s->vomServer(*dokument);
        }
    } else {
        s->ladeLokal();
    }
    // Depends on key and mode, not on the source, so a fallback to the local record sets the time
    // as well.
    if (serverBenutzt() && listeBongo.contains(key)) {
        globals::lokaleDaten->letzteProxyAbfrage = jetzt();
        DBservice::schreibe(sammlungen::LokaleDatenDB, *globals::lokaleDaten);
    }
}

QCoro::Task<> ladeAutodaten() {
    for (const char* key : {"batteryStatus", "cockpit", "location", "hvacStatus"}) {
        co_await ladeDaten(QString::fromLatin1(key));
    }
}

QCoro::Task<> ladeDatenHoleAutodaten() {
    // The order counts: ladeDaten looks at configProxyServer as it stands when each key's turn
    // comes, and the log merge trims by globals::config->loglaenge, so logging follows config.
    for (const char* key : {"lokaleDaten", "arbeitsdaten", "daciaAnmeldedaten", "proxydaten",
                            "config", "ladeKlimaKonfig", "extern", "statistik", "logging"}) {
        co_await ladeDaten(QString::fromLatin1(key));
    }
    // Tests the setting alone: with it on but no server access, ladeAutodaten still runs and reads
    // the local records.
    if (globals::configProxyServer->proxyBenutzen) {
        co_await ladeAutodaten();
    } else {
        co_await globals::steuerung().holeAutodaten();
    }
}

QCoro::Task<> holeAutodaten() {
    const std::optional<BatteryStatus> batterie = co_await DaciaBefehle().holeBattery();
    if (!batterie) {
        co_return;
    }
    // speicherDaten receives only the key, so the value goes into the registry first. The later
    // queries are independent: one without an answer leaves its old value in place and the next
    // still runs.
    globals::autoInfos->batteryStatus = *batterie;
    co_await speicherDaten(QStringLiteral("batteryStatus"));
    if (const auto cockpit = co_await DaciaBefehle().holeCokpit()) {
        globals::autoInfos->cockpit = *cockpit;
        co_await speicherDaten(QStringLiteral("cockpit"));
    }
    if (const auto ort = co_await DaciaBefehle().holeLocation()) {
        globals::autoInfos->location = *ort;
        co_await speicherDaten(QStringLiteral("location"));
    }
    if (const auto klima = co_await DaciaBefehle().holeKlima()) {
        globals::autoInfos->hvacStatus = *klima;
        co_await speicherDaten(QStringLiteral("hvacStatus"));
    }
}
