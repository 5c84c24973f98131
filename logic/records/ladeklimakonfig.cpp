/*
 * Converts the charge and climate programmes, together with the last seen car values, to and from
 * JSON. fromJson reads each key through one JsonLeser and returns either the complete record or
 * create(). Enumerations are stored as text made from a type name and an entry of a name table, so
 * reading and writing depend on the same tables.
 */
#include "records/ladeklimakonfig.h"

#include "core/clock.h"

LadeKlimaKonfig LadeKlimaKonfig::create() {
    LadeKlimaKonfig k;
    // Taken once so that all five times are exactly equal; separate calls could differ slightly.
    const QDateTime t = jetzt();
    k.letzteAbfrage = t;
    k.letzterKontakt = t;
    k.ladenDatumZeit = t;
    k.klimaDatumZeit = t;
    k.letzteZeit = t;
    return k;
}

LadeKlimaKonfig LadeKlimaKonfig::fromJson(const Json& j) {
    JsonLeser r(j);
    LadeKlimaKonfig k;
    k.letzteAbfrage = r.zeit("letzteAbfrage");
    k.letzterKontakt = r.zeit("letzterKontakt");
    k.geaendert = r.wahrheit("geaendert");
    k.ladeprozessGestartet = r.wahrheit("ladeprozessGestartet");
    k.stop = r.wahrheit("stop");
    k.sofortLaden = r.wahrheit("sofortLaden");
    k.ladeProgrammArt =
        LadeProgrammArt(r.aufzaehlung("ladeProgrammArt", "LadeProgrammArt", ladeProgrammArtNamen));
    k.klimaProgramm =
        KlimaProgramm(r.aufzaehlung("klimaProgramm", "KlimaProgramm", klimaProgrammNamen));
    k.ladenDatumZeit = r.zeit("ladenDatumZeit");
    k.klimaDatumZeit = r.zeit("klimaDatumZeit");
    k.klimaSofortStarten = r.wahrheit("klimaSofortStarten");
    k.wiederholungLadeprogramm = r.wahrheit("wiederholungLadeprogramm");
    k.wiederholungKlimaprogramm = r.wahrheit("wiederholungKlimaprogramm");
    // reell needs a number written as a real: 14.5 and 14.0 are accepted, while 14 sends the whole
    // record to create(). The same holds for letzterChargingStatus.
    k.durchschnittsVerbrauch = r.reell("durchschnittsVerbrauch");
    k.letzterBatteriewert = r.ganzzahl("letzterBatteriewert");
    k.letzterChargingStatus = r.reell("letzterChargingStatus");
    k.letzteZeit = r.zeit("letzteZeit");
    k.letzterKmstand = r.ganzzahl("letzterKmstand");
    k.charging = r.wahrheit("charging");
    // These last three keys may be absent and then read as false; a null in one of them still
    // rejects the document.
    k.changeToken = r.wahrheit("changeToken", false);
    k.externErlaubt = r.wahrheit("externErlaubt", false);
    k.buttonHoleAutoDaten = r.wahrheit("buttonHoleAutoDaten", false);
    return r.ok() ? k : create();
}

Json LadeKlimaKonfig::toJson() const {
    return Json{
        {"id", 1},
        {"letzteAbfrage", isoText(letzteAbfrage)},
        {"letzterKontakt", isoText(letzterKontakt)},
        {"geaendert", geaendert},
        {"ladeprozessGestartet", ladeprozessGestartet},
        {"stop", stop},
        {"sofortLaden", sofortLaden},
        {"ladeProgrammArt",
         aufzaehlungText("LadeProgrammArt", ladeProgrammArtNamen, int(ladeProgrammArt))},
        {"klimaProgramm", aufzaehlungText("KlimaProgramm", klimaProgrammNamen, int(klimaProgramm))},
        {"ladenDatumZeit", isoText(ladenDatumZeit)},
        {"klimaDatumZeit", isoText(klimaDatumZeit)},
        {"klimaSofortStarten", klimaSofortStarten},
        {"wiederholungLadeprogramm", wiederholungLadeprogramm},
        {"wiederholungKlimaprogramm", wiederholungKlimaprogramm},
        {"durchschnittsVerbrauch", durchschnittsVerbrauch},
        {"letzterBatteriewert", letzterBatteriewert},
        {"letzterChargingStatus", letzterChargingStatus},
        {"letzteZeit", isoText(letzteZeit)},
        {"letzterKmstand", letzterKmstand},
        {"charging", charging},
        {"changeToken", changeToken},
        {"externErlaubt", externErlaubt},
        {"buttonHoleAutoDaten", buttonHoleAutoDaten},
    };
}

LadeKlimaKonfig LadeKlimaKonfig::copy() const {
    LadeKlimaKonfig k = *this;
    // The copy gets id 1 whatever the source held, matching the constant that toJson writes.
    k.id = 1;
    return k;
}
