/*
 * Keeps the vehicle operations and the server access behind replaceable shared pointers, each made
 * on first use inside a function, and can put them and the record slots back to their starting
 * state.
 */
#include "globals.h"

#include "clock.h"
#include "dbservice.h"
#include "fahrzeugsteuerung.h"
#include "serverspeicher.h"

namespace globals {

namespace {
std::shared_ptr<Fahrzeugsteuerung>& aktuelleSteuerung() {
    static std::shared_ptr<Fahrzeugsteuerung> s = std::make_shared<Fahrzeugsteuerung>();
    return s;
}
std::shared_ptr<ServerZugang>& aktuellerServerZugang() {
    static std::shared_ptr<ServerZugang> z;
    return z;
}
}  // namespace

Fahrzeugsteuerung& steuerung() {
    // The registry's hold on this instance ends when setzeSteuerung() replaces it, so callers
    // should not store the reference.
    return *aktuelleSteuerung();
}

void setzeSteuerung(std::shared_ptr<Fahrzeugsteuerung> neu) {
    // Null brings back the default operations; steuerung() therefore dereferences without a check.
    aktuelleSteuerung() = neu ? std::move(neu) : std::make_shared<Fahrzeugsteuerung>();
}

ServerZugang* serverZugang() {
    // Null until an access is set, and again after reset().
    return aktuellerServerZugang().get();
}

void setzeServerZugang(std::shared_ptr<ServerZugang> neu) {
    aktuellerServerZugang() = std::move(neu);
}

void reset() {
    client = Programmart::Handy;
    config.reset();
    ladeKlimaKonfig.reset();
    arbeitsdaten.reset();
    extern_.reset();
    lokaleDaten.reset();
    logging.reset();
    statistik.reset();
    daciaAnmeldedaten.reset();
    autoInfos.reset();
    configProxyServer.reset();
    appVersion.clear();
    appDocumentsPath.clear();
    DBservice::schliessen();
    setzeUhr(nullptr);
    setzeSteuerung(nullptr);
    setzeServerZugang(nullptr);
}

}  // namespace globals
