/*
 * Checks battery and mileage reports against fixed limits and returns the first impossible value
 * as a short text for the log, or an empty text when none is found.
 */
#include "cloud/plausibel.h"

namespace plausibel {

namespace {

QString ausserhalb(const char* was, int wert, const char* einheit) {
    return QStringLiteral("%1 %2 %3").arg(QLatin1String(was)).arg(wert).arg(QLatin1String(einheit));
}

}  // namespace

// Both ends of each range are allowed: a level of 0 or 100 passes, 101 gives "Ladestand 101 %".
// With several impossible values only the first in this order is named.
QString pruefe(const BatteryStatus& b) {
    if (b.batteryLevel < 0 || b.batteryLevel > 100) {
        return ausserhalb("Ladestand", b.batteryLevel, "%");
    }
    if (b.batteryAutonomy < 0 || b.batteryAutonomy > maxReichweiteKm) {
        return ausserhalb("Reichweite", b.batteryAutonomy, "km");
    }
    if (b.chargingRemainingTime < 0 || b.chargingRemainingTime > maxRestladezeitMinuten) {
        return ausserhalb("Restladezeit", b.chargingRemainingTime, "min");
    }
    return {};
}

QString pruefe(const Cockpit& c) {
    if (c.totalMileage < 0 || c.totalMileage > maxKilometerstand) {
        return ausserhalb("Kilometerstand", c.totalMileage, "km");
    }
    return {};
}

}  // namespace plausibel
