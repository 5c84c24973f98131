#include "fahrzeugsteuerung.h"

#include "auswertungen.h"
#include "daciabefehle.h"
#include "globals.h"
#include "ladedaten.h"

QCoro::Task<> Fahrzeugsteuerung::holeAutodaten() {
    co_await ::holeAutodaten();
}

QCoro::Task<bool> Fahrzeugsteuerung::auswertungLademanagement(bool ausfuehren) {
    co_return co_await Auswertungen().auswertungLademanagement(ausfuehren);
}

QCoro::Task<> Fahrzeugsteuerung::auswertungKlimamanagement() {
    co_await Auswertungen().auswertungKlimamanagement();
}

QCoro::Task<> Fahrzeugsteuerung::statistikSetzen() {
    // The record stays alive for the whole update even if the slot is reloaded meanwhile.
    const auto statistik = globals::statistik.get();
    co_await statistik->statistikSetzen();
}

QCoro::Task<bool> Fahrzeugsteuerung::tokenReset() {
    co_return co_await DaciaBefehle().tokenReset();
}
