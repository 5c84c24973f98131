#include "records/batterystatus.h"

// The epoch, not now: every report of the car carries its own time, so the
// window can tell a report that never arrived from one that did.
BatteryStatus BatteryStatus::create() {
    BatteryStatus b;
    b.timestamp = QDateTime::fromSecsSinceEpoch(0);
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
