/*
 * Converts the installation's own data to and from JSON; an unusable document gives the current
 * time and empty texts.
 */
#include "records/lokaleDaten.h"

#include "core/clock.h"

LokaleDaten LokaleDaten::create() {
    return LokaleDaten{jetzt(), QString(), QString()};
}

LokaleDaten LokaleDaten::fromJson(const Json& j) {
    JsonLeser r(j);
    LokaleDaten l;
    l.letzteProxyAbfrage = r.zeit("letzteProxyAbfrage");
    l.letzterLogeintrag = r.text("letzterLogeintrag");
    // Optional, since toJson leaves the key out while the name is empty. A null here still loses
    // the whole record.
    l.installation = r.text("installation", QString());
    return r.ok() ? l : create();
}

Json LokaleDaten::toJson() const {
    Json j{{"id", 1},
           {"letzteProxyAbfrage", isoText(letzteProxyAbfrage)},
           {"letzterLogeintrag", utf8(letzterLogeintrag)}};
    if (!installation.isEmpty()) {
        j["installation"] = utf8(installation);
    }
    return j;
}
