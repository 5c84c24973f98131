#pragma once

#include <QDateTime>

#include "records/jsonleser.h"

// The car's battery report. The same reader serves the vehicle API's answer and the stored
// document.
struct BatteryStatus {
    QDateTime timestamp;
    int batteryLevel = 0;
    int batteryAutonomy = 0;
    int plugStatus = 0;
    double chargingStatus = 0.0;
    int chargingRemainingTime = 0;

    static BatteryStatus create();
    static BatteryStatus fromJson(const Json& j);
    Json toJson() const;

    bool operator==(const BatteryStatus&) const = default;
};
