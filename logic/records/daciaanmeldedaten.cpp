/*
 * Converts the cloud login and its session between the record and JSON. fromJson reads every key
 * through one JsonLeser and checks the result once at the end; a failure there yields create(),
 * whose token time lies a day back. The four selection numbers are more lenient than the rest,
 * since they may be absent or null.
 */
#include "records/daciaanmeldedaten.h"

#include "core/clock.h"

DaciaAnmeldedaten DaciaAnmeldedaten::create() {
    DaciaAnmeldedaten d;
    d.tokenTime = jetzt().addSecs(-86400);  // the first request of a fresh installation logs in
    return d;
}

DaciaAnmeldedaten DaciaAnmeldedaten::fromJson(const Json& j) {
    JsonLeser r(j);
    DaciaAnmeldedaten d;
    d.daciaName = r.text("daciaName");
    d.daciaPasswort = r.text("daciaPasswort");
    // The JSON key is "fin" while the member is vin; toJson uses the same key, and both must
    // change together.
    d.vin = r.text("fin");
    d.country = r.text("country");
    d.accountId = r.text("accountId");
    d.id_token = r.text("id_token");
    d.tokenTime = r.zeit("tokenTime");
    d.geaendert = r.wahrheit("geaendert");
    d.proxyBenutzen = r.wahrheit("proxyBenutzen");
    // These four may also be null.
    const auto ganzzahl = [&r](const char* key, int fehlt) {
        return r.vorhanden(key) ? r.ganzzahl(key) : fehlt;
    };
    d.loginServerAuswahl = ganzzahl("loginServerAuswahl", 0);
    d.loginServerAktuell = ganzzahl("loginServerAktuell", 1);
    d.tokenModeAuswahl = ganzzahl("tokenModeAuswahl", 1);
    d.tokenModeAktuell = ganzzahl("tokenModeAktuell", 1);
    return r.ok() ? d : create();
}

Json DaciaAnmeldedaten::toJson() const {
    return Json{
        {"id", 1},
        {"daciaName", utf8(daciaName)},
        {"daciaPasswort", utf8(daciaPasswort)},
        {"fin", utf8(vin)},
        {"country", utf8(country)},
        {"accountId", utf8(accountId)},
        {"id_token", utf8(id_token)},
        {"tokenTime", isoText(tokenTime)},
        {"geaendert", geaendert},
        {"proxyBenutzen", proxyBenutzen},
        {"loginServerAuswahl", loginServerAuswahl},
        {"loginServerAktuell", loginServerAktuell},
        {"tokenModeAuswahl", tokenModeAuswahl},
        {"tokenModeAktuell", tokenModeAktuell},
    };
}
