/*
 * Reads the two requests as optional flags; a null or wrong type in either one drops both.
 */
#include "records/extern.h"

Extern Extern::fromJson(const Json& j) {
    JsonLeser r(j);
    Extern e;
    e.ladenStart = r.wahrheit("ladenStart", false);
    e.ladenStop = r.wahrheit("ladenStop", false);
    return r.ok() ? e : create();
}

Json Extern::toJson() const {
    return Json{{"id", 1}, {"ladenStart", false}, {"ladenStop", false}};
}
