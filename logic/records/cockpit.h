/*
 * Holds the car's total mileage and its JSON form, stored under the fixed id 1.
 */
#pragma once

#include "records/jsonleser.h"

// The odometer report.
struct Cockpit {
    int totalMileage = 0;

    static Cockpit create() { return {}; }
    static Cockpit fromJson(const Json& j);
    Json toJson() const { return Json{{"id", 1}, {"totalMileage", totalMileage}}; }

    bool operator==(const Cockpit&) const = default;
};
