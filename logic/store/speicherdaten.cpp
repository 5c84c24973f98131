#include "store/speicherdaten.h"

#include "core/clock.h"
#include "state/globals.h"
#include "store/ladedaten.h"
#include "store/serverspeicher.h"

namespace {

// With server use on, a save opens a connection for every key, also for keys
// without server write; none when the server cannot be reached.
QCoro::Task<std::unique_ptr<ServerVerbindung>> verbindeFallsBenutzt() {
    std::unique_ptr<ServerVerbindung> verbindung;
    if (serverBenutzt()) {
        ServerOeffnung o =
            co_await globals::serverZugang()->openUserDB(*globals::configProxyServer);
        if (o.fehler.isEmpty()) {
            verbindung = std::move(o.verbindung);
        }
    }
    co_return verbindung;
}

}  // namespace

QCoro::Task<> speicherDaten(Schluessel key) {
    const std::unique_ptr<ServerVerbindung> verbindung = co_await verbindeFallsBenutzt();
    const SchluesselZeile& z = zeile(key);
    if (key == Schluessel::dropMongoLogging) {
        if (verbindung) {
            co_await verbindung->saveData(text(Schluessel::logging), Logging::create().toJson());
        }
    } else if (z.speicherbar) {
        if (key == Schluessel::arbeitsdaten) {
            globals::arbeitsdaten->letztesSpeichern = jetzt();
        }
        // The record is taken from the registry now, after the connection has
        // opened; the server gets only what this installation changed.
        if (verbindung && z.serverSchreiben) {
            const ConfigProxyServer konto = *globals::configProxyServer;
            Json dokument = z.alsJson();
            if (key == Schluessel::proxydaten) {
                dokument = globals::configProxyServer->toServerJson();
            }
            QCoro::Task<bool> schreiben =
                verbindung->saveAenderungen(text(key), dokument, serverstand::von(konto, key));
            const bool geschrieben = co_await std::move(schreiben);
            if (geschrieben) {
                serverstand::merke(konto, key, std::move(dokument));
            }
        }
        z.speichereLokal();
    }
    if (verbindung) {
        verbindung->close();
    }
}

QCoro::Task<> speicherDaten(QString key) {
    if (const auto k = schluesselAusText(key)) {
        co_await speicherDaten(*k);
    } else if (const auto verbindung = co_await verbindeFallsBenutzt()) {
        verbindung->close();  // an unknown key saves nothing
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
    co_await o.verbindung->saveData(text(Schluessel::proxydaten),
                                    globals::configProxyServer->toServerJson());
    o.verbindung->close();
    co_return QStringLiteral("ok");
}
