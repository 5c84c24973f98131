#include "cycle/fahrzeugsteuerung.h"

#include "cloud/autodaten.h"
#include "cloud/daciabefehle.h"
#include "control/auswertungen.h"
#include "control/statistiksetzen.h"
#include "core/clock.h"
#include "core/datumzeit.h"
#include "core/ereignis.h"
#include "core/laufzeit.h"
#include "state/globals.h"

namespace {

// After an hour without an answer from the cloud, and again once it answers,
// the user hears of it once. A contact pause set by the user is no outage.
void pruefeErreichbarkeit() {
    bool& gemeldet = laufzeit().cloudWegGemeldet;
    const QDateTime kontakt = globals::ladeKlimaKonfig->letzterKontakt;
    const bool weg = kontakt.addSecs(3600) <= jetzt() &&
                     globals::config->daciaKontaktMode == DaciaKontaktMode::An;
    if (weg && !gemeldet) {
        gemeldet = true;
        melde(Ereignis::cloudUnerreichbar, datumzeit::format(kontakt, datumzeit::datum));
    } else if (gemeldet && kontakt.addSecs(3600) > jetzt()) {
        gemeldet = false;
        melde(Ereignis::cloudErreichbar);
    }
}

}  // namespace

QCoro::Task<> Standardsteuerung::holeAutodaten() {
    try {
        co_await ::holeAutodaten();
    } catch (...) {
        pruefeErreichbarkeit();
        throw;
    }
    pruefeErreichbarkeit();
}

QCoro::Task<bool> Standardsteuerung::auswertungLademanagement(bool ausfuehren) {
    co_return co_await Auswertungen().auswertungLademanagement(ausfuehren);
}

QCoro::Task<> Standardsteuerung::auswertungKlimamanagement() {
    co_await Auswertungen().auswertungKlimamanagement();
}

QCoro::Task<> Standardsteuerung::statistikSetzen() {
    // The record stays alive for the whole update even if the slot is reloaded meanwhile.
    const auto statistik = globals::statistik.get();
    co_await ::statistikSetzen(statistik);
}

QCoro::Task<bool> Standardsteuerung::tokenReset() {
    co_return co_await DaciaBefehle().tokenReset();
}

namespace globals {

Fahrzeugsteuerung& steuerung() {
    auto& s = laufzeit().steuerung;
    if (!s) {
        s = std::make_shared<Standardsteuerung>();
    }
    return *s;
}

}  // namespace globals
