/*
 * Keeps the driving and charging account and converts it to and from JSON. neueAblesung sorts each
 * reading into one of three cases: driving, start of a charge, or progress of a charge. Driving
 * computes the consumption figures, the start of a charge copies them into a new front row and
 * resets the counters, and progress updates that row. create, fromJson and deleteLastelement keep
 * at least one row in the list.
 */
#include "records/statistik.h"

#include <algorithm>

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
    // Saved before the rows are read; the return asks r.ok() again because liste can still fail on
    // a missing key or wrong type.
    bool ok = r.ok();
    for (const Json& zeile : r.liste("fahrtListe")) {
        bool zeileOk = false;
        s.fahrtListe.push_back(Fahrt::fromJson(zeile, zeileOk));
        // Each row has its own reader, so its failure does not reach r and is collected here.
        ok = ok && zeileOk;
    }
    // A statistic always holds one row; an empty stored list is read as one default row.
    if (s.fahrtListe.empty()) {
        s.fahrtListe.push_back(Fahrt::create());
    }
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

void Statistik::deleteLastelement(int grenze) {
    // Raised to 1 before the cast, because a negative limit would become a huge size_t and nothing
    // would be dropped.
    const size_t behalten = size_t(std::max(1, grenze));
    while (fahrtListe.size() > behalten) {
        fahrtListe.pop_back();
    }
}

namespace {

// kWh for a share of the usable 26.8 kWh.
double energie(int prozent) {
    // Dividing by 100.0 avoids integer division; 50 percent gives 13.4 kWh.
    return prozent / 100.0 * 26.8;
}

}  // namespace

// k, b and v are the header's kmStand, akkustand and letzterBatteriewert. The cases exclude each
// other in this order, so a reading with a higher odometer counts as driving even if the battery
// level rose too.
bool Statistik::neueAblesung(int k, int b, int v, const QDateTime& zeit, int eintraege) {
    if (letzterkmStand < k) {
        isLoading = false;  // driving ends a charge
        letzterkmStand = k;
        gefahreneKmSeitLetzterLadung = k - kmStandLetzteLadung;
        // With 80 percent after the charge, 30 now and 100 km driven, this is 13.4 kWh and the
        // figure below is 13.4 kWh per 100 km.
        verbrauchSeitLetzterLadung = energie(akkustandNachLadenBendet - b);
        // Without kilometres since the charge began there is no figure per
        // 100 km yet; 0.0 stands for that (the stored form has no "infinite").
        durchschnittsVerbrauchAktuelleLadung100km =
            gefahreneKmSeitLetzterLadung == 0
                ? 0.0
                : verbrauchSeitLetzterLadung / gefahreneKmSeitLetzterLadung * 100;
    } else if (v < b && !isLoading) {
        akkustandVorLadung = v;
        // The row must be built before the counters are reset below, as it records the distance
        // and consumption up to this charge. Putting it in front makes it the running row and lets
        // the trim remove from the other end.
        fahrtListe.insert(fahrtListe.begin(), Fahrt{zeit, k, gefahreneKmSeitLetzterLadung,
                                                    energie(b - akkustandVorLadung),
                                                    durchschnittsVerbrauchAktuelleLadung100km});
        deleteLastelement(eintraege);
        verbrauchSeitLetzterLadung = 0.0;
        gefahreneKmSeitLetzterLadung = 0;
        kmStandLetzteLadung = k;
        isLoading = true;
    } else if (isLoading && (v < b || akkustandNachLadenBendet < b)) {
        akkustandNachLadenBendet = b;
        // Recomputed from the level before the charge rather than added up, so repeated updates do
        // not count twice: 40 to 60 percent gives 5.36 kWh.
        fahrtListe.front().geladen = energie(b - akkustandVorLadung);
        fahrtListe.front().datum = zeit;
    } else {
        return false;
    }
    return true;
}
