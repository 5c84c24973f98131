/*
 * Queries one part after the other and saves each as soon as it is in globals::autoInfos, so parts
 * already received survive a later failure.
 */
#include "cloud/autodaten.h"

#include "cloud/daciabefehle.h"
#include "state/globals.h"
#include "store/speicherdaten.h"

QCoro::Task<> holeAutodaten() {
    const std::optional<BatteryStatus> batterie = co_await DaciaBefehle().holeBattery();
    if (!batterie) {
        co_return;
    }
    globals::autoInfos->batteryStatus = *batterie;
    co_await speicherDaten(Schluessel::batteryStatus);
    // From here on an empty answer only skips its own part: the older record stays and the next
    // query still goes out.
    if (const auto cockpit = co_await DaciaBefehle().holeCokpit()) {
        globals::autoInfos->cockpit = *cockpit;
        co_await speicherDaten(Schluessel::cockpit);
    }
    if (const auto ort = co_await DaciaBefehle().holeLocation()) {
        globals::autoInfos->location = *ort;
        co_await speicherDaten(Schluessel::location);
    }
    if (const auto klima = co_await DaciaBefehle().holeKlima()) {
        globals::autoInfos->hvacStatus = *klima;
        co_await speicherDaten(Schluessel::hvacStatus);
    }
}
