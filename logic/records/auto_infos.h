#pragma once

#include "records/batterystatus.h"
#include "records/cockpit.h"
#include "records/hvac_status.h"
#include "records/location.h"

// The latest vehicle data. Never stored as a whole: each member has its own key.
struct AutoInfos {
    BatteryStatus batteryStatus;
    Cockpit cockpit;
    Location location;
    HvacStatus hvacStatus;

    static AutoInfos create() {
        return {BatteryStatus::create(), Cockpit::create(), Location::create(),
                HvacStatus::create()};
    }
    Json toJson() const {
        return Json{{"battery-status", batteryStatus.toJson()},
                    {"cockpit", cockpit.toJson()},
                    {"location", location.toJson()},
                    {"hvac-status", hvacStatus.toJson()}};
    }
};
