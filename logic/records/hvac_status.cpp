/*
 * Converts the climate state to and from JSON, throwing instead of substituting a default when the
 * answer is unreadable.
 */
#include "records/hvac_status.h"

#include "core/clock.h"

HvacStatus HvacStatus::create() {
    return HvacStatus{QStringLiteral("off"), jetzt()};
}

HvacStatus HvacStatus::fromJson(const Json& j) {
    JsonLeser r(j);
    HvacStatus h;
    h.hvacStatus = r.text("hvacStatus");
    h.lastUpdateTime = r.zeit("lastUpdateTime");
    // Checked after both reads, so a missing key, a wrong type and an unparsable time all end in
    // the same exception.
    if (!r.ok()) {
        throw LeseFehler("hvacStatus: Antwort nicht lesbar");
    }
    return h;
}

Json HvacStatus::toJson() const {
    return Json{
        {"id", 1}, {"hvacStatus", utf8(hvacStatus)}, {"lastUpdateTime", isoText(lastUpdateTime)}};
}
