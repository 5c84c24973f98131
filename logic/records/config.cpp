/*
 * Converts the app's settings to and from their stored JSON. fromJson gathers all fields through
 * one reader and falls back to create() as a whole if the reader reports a failure, so old and
 * default values are never mixed that way. Other records depend on these values: loglaenge bounds
 * the connection log, zyklus sets the minutes between vehicle queries.
 */
#include "records/config.h"

#include "core/clock.h"

// The remaining fields keep their member defaults; this time needs the clock.
Config Config::create() {
    Config c;
    c.daciaAbfrageAusBis = jetzt();
    return c;
}

Config Config::fromJson(const Json& j) {
    JsonLeser r(j);
    Config c;
    c.ladebegrenzung = r.ganzzahl("ladebegrenzung");
    c.ladebegrenzungB1 = r.ganzzahl("ladebegrenzungB1");
    c.ladebegrenzungB2 = r.ganzzahl("ladebegrenzungB2");
    c.ladebegrenzungB3 = r.ganzzahl("ladebegrenzungB3");
    c.ladebegrenzungB4 = r.ganzzahl("ladebegrenzungB4");
    c.ladebegrenzungB5 = r.ganzzahl("ladebegrenzungB5");
    c.ladebegrenzungB6 = r.ganzzahl("ladebegrenzungB6");
    c.app100PAbschaltung = r.wahrheit("app100PAbschaltung", false);
    c.durchschnittsVerbrauch = r.reell("durchschnittsVerbrauch");
    // The stored name is spelled differently from the member. toJson writes the same spelling, and
    // both must change together or saved settings lose this value.
    c.klimastart100ProzentMax = r.wahrheit("klimastert100Prozent");
    c.sekundenBefehl = r.ganzzahl("sekundenBefehl");
    c.sekundenRefreshScreen = r.ganzzahl("sekundenRefreshScreen");
    c.ladegrenzeImmerAktiv = r.wahrheit("ladegrenzeImmerAktiv");
    c.ladestartImmerAktiv = r.wahrheit("ladestartImmerAktiv");
    c.deltaLadeMinuten = r.ganzzahl("deltaLadeMinuten");
    c.neustartMinuten = r.ganzzahl("neustartMinuten");
    c.erweiterteEinstellungen = r.wahrheit("erweiterteEinstellungen");
    c.logGenau = r.wahrheit("logGenau");
    c.loglaenge = r.ganzzahl("loglaenge");
    c.zyklus = r.ganzzahl("zyklus");
    c.immerKlimaVorLaden = r.wahrheit("immerKlimaVorLaden");
    c.datumAnzeigeLaden = r.wahrheit("datumAnzeigeLaden");
    // A fallback given here stands in for this one field, unlike create() below, which replaces
    // the whole record.
    c.sprache = r.text("sprache", QStringLiteral("de"));
    c.statistikEintraege = r.ganzzahl("statistikEintraege", 5);
    c.daciaAbfrageEin = r.wahrheit("daciaAbfrageEin", true);
    c.daciaAbfrageAusStd = r.ganzzahl("daciaAbfrageAusStd", 3);
    // The present time as fallback matches what create() sets.
    c.daciaAbfrageAusBis = r.zeit("daciaAbfrageAusBis", jetzt());
    // The position in daciaKontaktModeNamen becomes the enum value, so "Stunden" at index 2 yields
    // DaciaKontaktMode::Stunden. Reordering only the table or only the enum would change the
    // meaning of stored settings.
    c.daciaKontaktMode = DaciaKontaktMode(
        r.aufzaehlung("daciaKontaktMode", "DaciaKontaktMode", daciaKontaktModeNamen));
    c.beendenXAm = r.ganzzahl("beendenXAm", 80);
    return r.ok() ? c : create();
}

// Text goes through utf8, times through isoText and the enumeration through its name table, the
// counterparts of the reader calls in fromJson.
Json Config::toJson() const {
    return Json{
        {"id", 1},
        {"ladebegrenzung", ladebegrenzung},
        {"ladebegrenzungB1", ladebegrenzungB1},
        {"ladebegrenzungB2", ladebegrenzungB2},
        {"ladebegrenzungB3", ladebegrenzungB3},
        {"ladebegrenzungB4", ladebegrenzungB4},
        {"ladebegrenzungB5", ladebegrenzungB5},
        {"ladebegrenzungB6", ladebegrenzungB6},
        {"app100PAbschaltung", app100PAbschaltung},
        {"durchschnittsVerbrauch", durchschnittsVerbrauch},
        {"klimastert100Prozent", klimastart100ProzentMax},
        {"sekundenBefehl", sekundenBefehl},
        {"sekundenRefreshScreen", sekundenRefreshScreen},
        {"ladegrenzeImmerAktiv", ladegrenzeImmerAktiv},
        {"ladestartImmerAktiv", ladestartImmerAktiv},
        {"deltaLadeMinuten", deltaLadeMinuten},
        {"neustartMinuten", neustartMinuten},
        {"erweiterteEinstellungen", erweiterteEinstellungen},
        {"logGenau", logGenau},
        {"loglaenge", loglaenge},
        {"zyklus", zyklus},
        {"immerKlimaVorLaden", immerKlimaVorLaden},
        {"datumAnzeigeLaden", datumAnzeigeLaden},
        {"sprache", utf8(sprache)},
        {"statistikEintraege", statistikEintraege},
        {"daciaAbfrageEin", daciaAbfrageEin},
        {"daciaAbfrageAusStd", daciaAbfrageAusStd},
        {"daciaAbfrageAusBis", isoText(daciaAbfrageAusBis)},
        {"daciaKontaktMode",
         aufzaehlungText("DaciaKontaktMode", daciaKontaktModeNamen, int(daciaKontaktMode))},
        {"beendenXAm", beendenXAm},
    };
}

// Duplicates every field and sets the id to 1, the value toJson writes.
Config Config::copy() const {
    Config c = *this;
    c.id = 1;
    return c;
}
