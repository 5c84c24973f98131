/*
 * Works out how long the car still has to charge and when the cloud is due to be asked again. The
 * registry overload of ladeDauer feeds NaechsteDaciaAbfrage, and daciaAbfrageTest ends a timed
 * contact pause.
 */
#include "control/ladezeit.h"

#include <algorithm>

#include "core/async.h"
#include "core/ausgabe.h"
#include "core/clock.h"
#include "core/datumzeit.h"
#include "state/globals.h"
#include "store/speicherdaten.h"

namespace {

constexpr qint64 kMaxMinuten = 1'000'000;

}  // namespace

int restzeit(const BatteryStatus& b) {
    return std::max(b.chargingRemainingTime, 0);
}

int ladeDauer(int ziel, const BatteryStatus& b) {
    if (b.batteryLevel >= ziel || b.batteryLevel >= 100) {
        return 0;
    }
    // From 50 to 80 percent with 100 minutes to full gives 30 * 100 / 50 = 60 minutes. The 64-bit
    // product cannot overflow, and the check above keeps the divisor above 0.
    const qint64 minuten = qint64(ziel - b.batteryLevel) * restzeit(b) / (100 - b.batteryLevel);
    return int(std::min(minuten, kMaxMinuten));
}

int ladeDauer() {
    return ladeDauer(globals::config->ladebegrenzung, globals::autoInfos->batteryStatus);
}

QDateTime NaechsteDaciaAbfrage() {
    const auto& k = *globals::ladeKlimaKonfig;
    const int dauer = ladeDauer();
    const QDateTime a = k.letzteAbfrage.addSecs(qint64(dauer) * 60);
    const QDateTime z = k.letzteAbfrage.addSecs(qint64(globals::config->zyklus) * 60);
    // While charging, the query moves forward to the expected end if that comes before the regular
    // cycle: 20 minutes left beat a cycle of 30.
    if (a < z && dauer > 0 && k.charging) {
        ausgabe(QStringLiteral("Nächste Abfrage ladenBeendet ") + datumzeit::iso(a));
        return a;
    }
    ausgabe(QStringLiteral("Nächste Abfrage naechsteZyklusAbfrage ") + datumzeit::iso(z));
    return z;
}

QCoro::Task<> daciaAbfrageTest() {
    Config& c = *globals::config;
    if (c.daciaKontaktMode == DaciaKontaktMode::Stunden && c.daciaAbfrageAusBis < jetzt()) {
        c.daciaKontaktMode = DaciaKontaktMode::Aus;
        c.daciaAbfrageEin = true;
        // The new mode holds in memory at once; the save runs on without being waited for.
        ohneWarten(speicherDaten(Schluessel::config));
    }
    co_return;
}
