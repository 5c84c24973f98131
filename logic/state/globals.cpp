/*
 * Replaces the vehicle operations and puts the process back to its start; a reset slot builds its
 * defaults again at its next use, not here.
 */
#include "state/globals.h"

#include "core/laufzeit.h"
#include "state/fahrzeugsteuerung.h"

namespace globals {

void setzeSteuerung(std::shared_ptr<Fahrzeugsteuerung> neu) {
    laufzeit().steuerung = std::move(neu);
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
    laufzeit() = Laufzeit{};
}

}  // namespace globals
