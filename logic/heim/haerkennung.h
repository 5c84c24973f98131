#pragma once

#include <QByteArray>
#include <QString>
#include <vector>

// One retained message of Home Assistant's MQTT discovery.
struct HaKonfiguration {
    QString topic;  // homeassistant/<component>/<node>/<object>/config
    QByteArray text;
};

// The discovery messages for the car with vehicle number `vin`, whose state
// and commands are under `praefix`: its sensors, binary sensors, the charge
// limit as a number, the buttons, the contact mode as a select and the
// position as a device tracker, all on one device and all unavailable while
// the program's availability topic says "offline". `version`: the program's.
std::vector<HaKonfiguration> haKonfigurationen(const QString& praefix, const QString& vin,
                                               const QString& version);
