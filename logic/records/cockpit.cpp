/*
 * Reads the odometer record; a failed read gives zero mileage.
 */
#include "records/cockpit.h"

Cockpit Cockpit::fromJson(const Json& j) {
    JsonLeser r(j);
    Cockpit c{r.ganzzahl("totalMileage")};
    return r.ok() ? c : create();
}
