#include "fahrzeugsteuerung.h"

#include "auswertungen.h"
#include "daciabefehle.h"
#include "globals.h"
#include "ladedaten.h"

QCoro::Task<> Fahrzeugsteuerung::holeAutodaten() {
    co_await ::holeAutodaten();
}

// The charge and climate evaluation and the statistics are not part of the
// program yet: they decide nothing and send nothing.
QCoro::Task<bool> Fahrzeugsteuerung::auswertungLademanagement(bool) {
    co_return false;
}
QCoro::Task<> Fahrzeugsteuerung::auswertungKlimamanagement() {
    co_return;
}
QCoro::Task<> Fahrzeugsteuerung::statistikSetzen() {
    co_return;
}

QCoro::Task<bool> Fahrzeugsteuerung::tokenReset() {
    co_return co_await DaciaBefehle().tokenReset();
}
