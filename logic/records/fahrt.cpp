/*
 * Converts one statistics row to and from JSON, with a default row dated now when the input is
 * unusable. Rows carry no "id", unlike the records that are stored on their own.
 */
#include "records/fahrt.h"

#include "core/clock.h"

Fahrt Fahrt::create() {
    return Fahrt{jetzt(), 0, 0, 0.0, 0.0};
}

Fahrt Fahrt::fromJson(const Json& j, bool& ok) {
    JsonLeser r(j);
    Fahrt f;
    f.datum = r.zeit("datum");
    f.kmStandBeiLadung = r.ganzzahl("kmStandBeiLadung");
    f.gefahreneKmSeitLadung = r.ganzzahl("gefahreneKmSeitLadung");
    // zahl accepts 12 as well as 12.5, where reell would reject the 12.
    f.geladen = r.zahl("geladen");
    f.durchschnittsverbrauch = r.zahl("durchschnittsverbrauch");
    // Reported separately because the returned default row looks like a valid one; the overload
    // without the flag hides that difference.
    ok = r.ok();
    return ok ? f : create();
}

Fahrt Fahrt::fromJson(const Json& j) {
    bool ok = false;
    return fromJson(j, ok);
}

Json Fahrt::toJson() const {
    return Json{{"datum", isoText(datum)},
                {"kmStandBeiLadung", kmStandBeiLadung},
                {"gefahreneKmSeitLadung", gefahreneKmSeitLadung},
                {"geladen", geladen},
                {"durchschnittsverbrauch", durchschnittsverbrauch}};
}
