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
