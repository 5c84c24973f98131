#include "records/lokaleDaten.h"

#include "core/clock.h"

LokaleDaten LokaleDaten::create() {
    return LokaleDaten{jetzt(), QString()};
}

LokaleDaten LokaleDaten::fromJson(const Json& j) {
    JsonLeser r(j);
    LokaleDaten l;
    l.letzteProxyAbfrage = r.zeit("letzteProxyAbfrage");
    l.letzterLogeintrag = r.text("letzterLogeintrag");
    return r.ok() ? l : create();
}

Json LokaleDaten::toJson() const {
    return Json{{"id", 1},
                {"letzteProxyAbfrage", isoText(letzteProxyAbfrage)},
                {"letzterLogeintrag", utf8(letzterLogeintrag)}};
}
