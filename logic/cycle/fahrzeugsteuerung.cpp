/*
 * Forwards each vehicle operation to the cloud client or the control code, and supplies this
 * implementation when no other is installed. The methods add no error handling, so an exception
 * passes on to whoever awaits them.
 */
#include "cycle/fahrzeugsteuerung.h"

#include "cloud/autodaten.h"
#include "cloud/daciabefehle.h"
#include "control/auswertungen.h"
#include "control/statistiksetzen.h"
#include "core/laufzeit.h"
#include "state/globals.h"

QCoro::Task<> Standardsteuerung::holeAutodaten() {
    // The leading :: picks the free function; without it the method would call itself.
    co_await ::holeAutodaten();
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
    // A reference, so that the object made below stays in the process state for later calls.
    auto& s = laufzeit().steuerung;
    if (!s) {
        s = std::make_shared<Standardsteuerung>();
    }
    return *s;
}

}  // namespace globals
