/*
 * Creates the statistics record, converts it from and to JSON and trims its rows. Reading is all
 * or nothing: one bad field or row makes fromJson return the defaults. fromJson and toJson name
 * the same keys, so a renamed key must change in both or stored records fall back to defaults.
 */
#include "statistik.h"

#include <algorithm>

#include "globals.h"

Statistik Statistik::create() {
    Statistik s;
    s.fahrtListe.push_back(Fahrt::create());
    return s;
}

Statistik Statistik::fromJson(const Json& j) {
    JsonLeser r(j);
    Statistik s;
    s.kmStandLetzteLadung = r.ganzzahl("kmStandLetzteLadung");
    s.akkustandNachLadenBendet = r.ganzzahl("akkustandNachLadenBendet");
    s.verbrauchSeitLetzterLadung = r.reell("verbrauchSeitLetzterLadung");
    s.durchschnittsVerbrauchAktuelleLadung100km =
        r.reell("durchschnittsVerbrauchAktuelleLadung100km");
    s.gefahreneKmSeitLetzterLadung = r.ganzzahl("gefahreneKmSeitLetzterLadung");
    s.letzterkmStand = r.ganzzahl("letzterkmStand");
    s.isLoading = r.wahrheit("isLoading");
    s.letzteLadung = r.ganzzahl("letzteLadung");
    s.akkustandVorLadung = r.ganzzahl("akkustandVorLadung");
    s.kwPreis = r.reell("kwPreis");
    bool ok = r.ok();
    for (const Json& zeile : r.liste("fahrtListe")) {
        bool zeileOk = false;
        s.fahrtListe.push_back(Fahrt::fromJson(zeile, zeileOk));
        // A bad row is still appended; the cleared flag discards the whole record at the return.
        ok = ok && zeileOk;
    }
    // A statistic always holds one row; an empty stored list is read as one default row.
    if (s.fahrtListe.empty()) {
        s.fahrtListe.push_back(Fahrt::create());
    }
    // The reader is asked again because fahrtListe was read after the first r.ok().
    return ok && r.ok() ? s : create();
}

Json Statistik::toJson() const {
    Json liste = Json::array();
    for (const Fahrt& f : fahrtListe) {
        liste.push_back(f.toJson());
    }
    return Json{
        {"id", 1},
        {"kmStandLetzteLadung", kmStandLetzteLadung},
        {"akkustandNachLadenBendet", akkustandNachLadenBendet},
        {"verbrauchSeitLetzterLadung", verbrauchSeitLetzterLadung},
        {"durchschnittsVerbrauchAktuelleLadung100km", durchschnittsVerbrauchAktuelleLadung100km},
        {"gefahreneKmSeitLetzterLadung", gefahreneKmSeitLetzterLadung},
        {"letzterkmStand", letzterkmStand},
        {"isLoading", isLoading},
        {"letzteLadung", letzteLadung},
        {"akkustandVorLadung", akkustandVorLadung},
        {"kwPreis", kwPreis},
        {"fahrtListe", std::move(liste)},
    };
}

void Statistik::deleteLastelement() {
    // A setting of 0 or -3 gives the limit 1. Without the max, -3 would turn into a huge size_t
    // and no row would be dropped. With 5 rows and a setting of 3, two rows go from the back.
    const size_t grenze = size_t(std::max(1, globals::config->statistikEintraege));
    while (fahrtListe.size() > grenze) {
        fahrtListe.pop_back();
    }
}
