/*
 * Brings records into the running program, from the server where it is in use and holds the key,
 * otherwise from the local store. ladeDaten picks the source and fetches the document, then
 * ladeEinzelne applies it through the key's table row. The connection log is merged with the local
 * one instead of being replaced, and the server's settings never bring their connection string
 * along.
 */
#include "store/ladedaten.h"

#include <algorithm>

#include "core/clock.h"
#include "state/globals.h"
#include "store/serverspeicher.h"
#include "store/speicherdaten.h"

bool inListeBongo(Schluessel key) {
    return std::find(listeBongo.begin(), listeBongo.end(), key) != listeBongo.end();
}

bool serverBenutzt() {
    return globals::configProxyServer->proxyBenutzen && globals::serverZugang() != nullptr;
}

QCoro::Task<> ladeDaten(Schluessel key) {
    if (serverBenutzt() && inListeBongo(key)) {
        ServerOeffnung o =
            co_await globals::serverZugang()->openUserDB(*globals::configProxyServer);
        if (o.fehler.isEmpty()) {
            std::optional<Json> dokument = co_await ladeMongoDaten(*o.verbindung, key);
            o.verbindung->close();
            co_await ladeEinzelne(key, true, std::move(dokument));
            co_return;
        }
    }
    // Reached for local keys and also when the open failed.
    co_await ladeEinzelne(key, false, std::nullopt);
}

QCoro::Task<> ladeDaten(QString key) {
    // A text that names no key loads nothing.
    if (const auto k = schluesselAusText(key)) {
        co_await ladeDaten(*k);
    }
}

QCoro::Task<std::optional<Json>> ladeMongoDaten(ServerVerbindung& verbindung, Schluessel key) {
    co_return co_await verbindung.loadData(text(key));
}

namespace {

// Takes the server's log lines that are new since the last merge to the front of the local log.
QCoro::Task<> mischeServerLog(const Json& dokument) {
    // Both records are read afresh first, because the merge builds on them and saves them whole at
    // the end.
    zeile(Schluessel::logging).ladeLokal();
    zeile(Schluessel::lokaleDaten).ladeLokal();
    const QStringList server = Logging::fromJson(dokument).verbindungen;
    auto& lokal = globals::logging->verbindungen;
    // The newest line stands first. With server lines d, c, b, a and b as the last merged line,
    // the index is 2, so d and c go in front. If that line is not found, the whole server list is
    // taken.
    const qsizetype bekannt = server.indexOf(globals::lokaleDaten->letzterLogeintrag);
    const QStringList neu = bekannt < 0 ? server : server.first(bekannt);
    lokal = neu + lokal;
    // An empty server log keeps the old mark.
    if (!server.isEmpty()) {
        globals::lokaleDaten->letzterLogeintrag = server.first();
    }
    globals::logging->deleteLastelement(globals::config->loglaenge);
    if (globals::configProxyServer->deleteServerLog) {
        co_await speicherDaten(Schluessel::dropMongoLogging);
    }
    zeile(Schluessel::lokaleDaten).speichereLokal();
    zeile(Schluessel::logging).speichereLokal();
}

}  // namespace

QCoro::Task<> ladeEinzelne(Schluessel key, bool serverGelesen, std::optional<Json> dokument) {
    const SchluesselZeile& z = zeile(key);
    if (z.ladeLokal == nullptr) {
        co_return;  // a save key only
    }
    if (serverGelesen && dokument) {
        serverstand::merke(*globals::configProxyServer, key, *dokument);
        if (key == Schluessel::logging) {
            co_await mischeServerLog(*dokument);
        } else if (key == Schluessel::proxydaten) {
            // The server's settings, with this installation's own connection string.
            Json mitEigenem = *dokument;
            // Dropped even when there is no own string to put in its place; the document then goes
            // on without this member.
            mitEigenem.erase("verbindungsString");
            if (const QString& eigen = globals::configProxyServer->verbindungsString;
                !eigen.isEmpty()) {
                mitEigenem["verbindungsString"] = eigen.toStdString();
            }
            z.vomServer(mitEigenem);
        } else {
            z.vomServer(*dokument);
        }
    } else {
        // Also the way for a server that answered without a document for this key.
        z.ladeLokal();
    }
    // Notes the time after a failed open too, since the condition looks at the settings and not at
    // serverGelesen.
    if (serverBenutzt() && inListeBongo(key)) {
        globals::lokaleDaten->letzteProxyAbfrage = jetzt();
        zeile(Schluessel::lokaleDaten).speichereLokal();
    }
}

QCoro::Task<> ladeAutodaten() {
    // One after the other, each key with its own connection and its own fallback to the local
    // store.
    for (const Schluessel key : {Schluessel::batteryStatus, Schluessel::cockpit,
                                 Schluessel::location, Schluessel::hvacStatus}) {
        co_await ladeDaten(key);
    }
}
