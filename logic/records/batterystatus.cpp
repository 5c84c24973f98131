#include "records/batterystatus.h"

#include "core/clock.h"

BatteryStatus BatteryStatus::create() {
    BatteryStatus b;
    b.timestamp = jetzt();
    return b;
}

BatteryStatus BatteryStatus::fromJson(const Json& j) {
    JsonLeser r(j);
    BatteryStatus b;
    b.timestamp = r.zeit("timestamp");
    b.batteryLevel = r.ganzzahl("batteryLevel");
    b.batteryAutonomy = r.ganzzahl("batteryAutonomy");
    b.plugStatus = r.ganzzahl("plugStatus");
    b.chargingStatus = r.reell("chargingStatus");
    b.chargingRemainingTime = r.ganzzahl("chargingRemainingTime");
    return r.ok() ? b : create();
}

Json BatteryStatus::toJson() const {
    return Json{
        {"id", 1},
        {"timestamp", isoText(timestamp)},
        {"batteryLevel", batteryLevel},
        {"batteryTemperature", 0},
        {"batteryAutonomy", batteryAutonomy},
        {"batteryCapacity", 0},
        {"batteryAvailableEnergy", 0},
        {"plugStatus", plugStatus},
        {"chargingStatus", chargingStatus},
        {"chargingRemainingTime", chargingRemainingTime},
    };
}

int ladeDauer(int l, const BatteryStatus& b) {
    if (b.batteryLevel >= l) {
        return 0;
    }
    // Only a limit above 100 reaches a full battery here; there is nothing left to charge.
    if (b.batteryLevel >= 100) {
        return 0;
    }
    return int(qint64(l - b.batteryLevel) * b.chargingRemainingTime / (100 - b.batteryLevel));
}
