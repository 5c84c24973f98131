/*
 * Converts the charge and climate settings to and from their stored JSON and works out when the
 * car should be queried next. Reading is all or nothing: one failed field discards the record in
 * favour of create(). The query time comes from the registry's current records, not from the
 * object at hand.
 */
#include "ladeklimakonfig.h"

#include "ausgabe.h"
#include "clock.h"
#include "datumzeit.h"
#include "globals.h"
#include "sequenzen.h"

// Sets all five times to one reading of the clock, so that a fresh record holds equal, valid times
// instead of null ones.
LadeKlimaKonfig LadeKlimaKonfig::create() {
    LadeKlimaKonfig k;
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
    // Enumerations are stored by name; the reader's result is cast to the enum, so the name table
    // must keep the order of the enumerators.
    k.ladeProgrammArt =
        LadeProgrammArt(r.aufzaehlung("ladeProgrammArt", "LadeProgrammArt", ladeProgrammArtNamen));
    k.klimaProgramm =
        KlimaProgramm(r.aufzaehlung("klimaProgramm", "KlimaProgramm", klimaProgrammNamen));
    k.ladenDatumZeit = r.zeit("ladenDatumZeit");
    k.klimaDatumZeit = r.zeit("klimaDatumZeit");
    k.klimaSofortStarten = r.wahrheit("klimaSofortStarten");
    k.wiederholungLadeprogramm = r.wahrheit("wiederholungLadeprogramm");
    k.wiederholungKlimaprogramm = r.wahrheit("wiederholungKlimaprogramm");
    k.durchschnittsVerbrauch = r.reell("durchschnittsVerbrauch");
    k.letzterBatteriewert = r.ganzzahl("letzterBatteriewert");
    k.letzterChargingStatus = r.reell("letzterChargingStatus");
    k.letzteZeit = r.zeit("letzteZeit");
    k.letzterKmstand = r.ganzzahl("letzterKmstand");
    k.charging = r.wahrheit("charging");
    // These last three fields hand the reader a fallback of false; the ones above give none.
    k.changeToken = r.wahrheit("changeToken", false);
    k.externErlaubt = r.wahrheit("externErlaubt", false);
    k.buttonHoleAutoDaten = r.wahrheit("buttonHoleAutoDaten", false);
    // The reader's state is asked once, after all fields, so a partly read `k` never gets out.
    return r.ok() ? k : create();
}

// The field names must match those in fromJson, and the id is written as a constant 1.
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
    k.id = 1;
    return k;
}

// Picks the earlier of the expected end of charging and the next regular cycle. With the last
// query at 12:00, a ladeDauer() of 20 and a zyklus of 60, a charging car is due at 12:20,
// otherwise at 13:00; a duration of 90 also gives 13:00. The result is not compared with the
// present, so it can lie in the past.
QDateTime LadeKlimaKonfig::NaechsteDaciaAbfrage() {
    const auto& k = *globals::ladeKlimaKonfig;
    const int dauer = ladeDauer();
    // Minutes become seconds; widening to qint64 before multiplying keeps large values from
    // overflowing int.
    const QDateTime a = k.letzteAbfrage.addSecs(qint64(dauer) * 60);
    const QDateTime z = k.letzteAbfrage.addSecs(qint64(globals::config->zyklus) * 60);
    // A duration of 0 would make `a` the last query itself, which is earlier than a positive
    // cycle, hence the check for more than 0.
    if (a < z && dauer > 0 && k.charging) {
        ausgabe(QStringLiteral("Nächste Abfrage ladenBeendet ") + datumzeit::iso(a));
        return a;
    }
    ausgabe(QStringLiteral("Nächste Abfrage naechsteZyklusAbfrage ") + datumzeit::iso(z));
    return z;
}
