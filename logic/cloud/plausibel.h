#pragma once

#include <QString>

#include "records/batterystatus.h"
#include "records/cockpit.h"
#include "records/hvac_status.h"
#include "records/location.h"

// What the car reports can be read and still be impossible (a battery at
// 2147483647 %). Such an answer is a failed query: it never reaches the
// records, the rules or the notifications. Each check names the first value
// that cannot be true, or is empty when the answer can be.
namespace plausibel {

inline constexpr int maxReichweiteKm = 2000;          // far beyond any battery car's range
inline constexpr int maxKilometerstand = 2000000;     // far beyond any car's life
inline constexpr int maxRestladezeitMinuten = 10080;  // a week, even at a weak socket

QString pruefe(const BatteryStatus& b);
QString pruefe(const Cockpit& c);
// Position and climate carry nothing that a rule counts with.
inline QString pruefe(const Location&) {
    return {};
}
inline QString pruefe(const HvacStatus&) {
    return {};
}

}  // namespace plausibel
