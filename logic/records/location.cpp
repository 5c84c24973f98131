/*
 * Converts the position to and from JSON, falling back to 0.0/0.0 with the current time when a
 * value is unusable.
 */
#include "records/location.h"

#include "core/clock.h"

Location Location::create() {
    return Location{0.0, 0.0, jetzt()};
}

Location Location::fromJson(const Json& j) {
    JsonLeser r(j);
    Location l;
    l.gpsLongitude = r.reell("gpsLongitude");
    l.gpsLatitude = r.reell("gpsLatitude");
    l.lastUpdateTime = r.zeit("lastUpdateTime");
    // An absent or null direction is accepted, but any other value that is no text rejects the
    // whole position. toJson always writes "-", which passes this check.
    if (r.vorhanden("gpsDirection")) {
        r.text("gpsDirection");  // checked, not kept
    }
    return r.ok() ? l : create();
}

Json Location::toJson() const {
    return Json{{"id", 1},
                {"gpsLongitude", gpsLongitude},
                {"gpsLatitude", gpsLatitude},
                {"lastUpdateTime", isoText(lastUpdateTime)},
                {"gpsDirection", "-"}};
}
