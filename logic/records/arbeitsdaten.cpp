/*
 * Stores the control's working data as JSON and condenses its three command counters into one
 * level. A record that cannot be read completely is replaced by create(), which also writes a line
 * to the output, so the replacement leaves a trace there.
 */
#include "records/arbeitsdaten.h"

#include "core/ausgabe.h"
#include "core/clock.h"

Arbeitsdaten Arbeitsdaten::create() {
    ausgabe(QStringLiteral("Create Arbeitsdaten"));
    Arbeitsdaten a;
    const QDateTime t = jetzt();
    a.letztesSpeichern = t;
    a.letzteProxyAbfrage = t;
    a.naechsteDaciaAbfrage = t;
    return a;
}

Arbeitsdaten Arbeitsdaten::fromJson(const Json& j) {
    JsonLeser r(j);
    Arbeitsdaten a;
    a.proMinute = r.reell("proMinute");
    a.prozent100Fehler = r.wahrheit("prozent100Fehler");
    a.klimastart100ProzentGestartet = r.wahrheit("klimastart100ProzentGestartet");
    a.batteryHoleFehler = r.wahrheit("batteryHoleFehler");
    a.buttonHoleAutoDaten = r.wahrheit("buttonHoleAutoDaten");
    a.letztesSpeichern = r.zeit("letztesSpeichern");
    a.befehlLadenSart = r.ganzzahl("befehlLadenSart");
    a.befehlLadenStopp = r.ganzzahl("befehlLadenStopp");
    a.befehlKlimaStart = r.ganzzahl("befehlKlimaStart");
    a.letzteProxyAbfrage = r.zeit("letzteProxyAbfrage");
    a.plugin3Fehler = r.wahrheit("plugin3Fehler", false);
    // Falls back to the present time, the same start value that create() gives this field.
    a.naechsteDaciaAbfrage = r.zeit("naechsteDaciaAbfrage", jetzt());
    return r.ok() ? a : create();
}

Json Arbeitsdaten::toJson() const {
    return Json{
        {"id", 1},
        {"proMinute", proMinute},
        {"prozent100Fehler", prozent100Fehler},
        {"klimastart100ProzentGestartet", klimastart100ProzentGestartet},
        {"batteryHoleFehler", batteryHoleFehler},
        {"buttonHoleAutoDaten", buttonHoleAutoDaten},
        {"letztesSpeichern", isoText(letztesSpeichern)},
        {"befehlLadenSart", befehlLadenSart},
        {"befehlLadenStopp", befehlLadenStopp},
        {"befehlKlimaStart", befehlKlimaStart},
        {"letzteProxyAbfrage", isoText(letzteProxyAbfrage)},
        {"plugin3Fehler", plugin3Fehler},
        {"naechsteDaciaAbfrage", isoText(naechsteDaciaAbfrage)},
    };
}

// The checks run in order, so a counter of 1 or 2 decides before one of 3 or more: 5, 1, 0 gives
// wenig, while 5, 0, 0 gives viel. All zero gives keine. No value remains when none is positive
// and at least one is negative, such as 0, -1, 0.
std::optional<Befehle> befehle(const Arbeitsdaten& a) {
    const auto jung = [](int n) { return n >= 1 && n <= 2; };
    if (a.befehlLadenSart == 0 && a.befehlLadenStopp == 0 && a.befehlKlimaStart == 0) {
        return Befehle::keine;
    }
    if (jung(a.befehlLadenSart) || jung(a.befehlLadenStopp) || jung(a.befehlKlimaStart)) {
        return Befehle::wenig;
    }
    if (a.befehlLadenSart >= 3 || a.befehlLadenStopp >= 3 || a.befehlKlimaStart >= 3) {
        return Befehle::viel;
    }
    return std::nullopt;
}
