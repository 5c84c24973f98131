/*
 * Hands mileage, the current and the previous battery level and the time to neueAblesung, whose
 * result decides whether the account is written to storage.
 */
#include "control/statistiksetzen.h"

#include "core/clock.h"
#include "state/globals.h"
#include "store/speicherdaten.h"

QCoro::Task<> statistikSetzen(std::shared_ptr<Statistik> statistik) {
    if (statistik->neueAblesung(globals::autoInfos->cockpit.totalMileage,
                                globals::autoInfos->batteryStatus.batteryLevel,
                                globals::ladeKlimaKonfig->letzterBatteriewert, jetzt(),
                                globals::config->statistikEintraege)) {
        co_await speicherDaten(Schluessel::statistik);
    }
}
