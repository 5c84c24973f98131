#include "screens/verbrauchsreihen.h"

#include <algorithm>
#include <cmath>

namespace {

// Beyond these a value comes from a broken reading or from a stretch of a few
// kilometres where one percent of battery dominates; plotted, it would squash
// every real point to the axis.
constexpr double kHoechsterVerbrauch = 100.0;  // kWh per 100 km
constexpr double kHoechsteLadung = 150.0;      // kWh in one charge

bool messwert(double wert, double hoechstens) {
    return std::isfinite(wert) && wert > 0.0 && wert <= hoechstens;
}

}  // namespace

VerbrauchsReihen verbrauchsReihen(const std::vector<Fahrt>& fahrten) {
    std::vector<const Fahrt*> datiert;
    datiert.reserve(fahrten.size());
    for (const Fahrt& f : fahrten) {
        if (f.datum.isValid()) {
            datiert.push_back(&f);
        }
    }
    // The list is kept newest first; the chart reads left to right in time.
    std::stable_sort(datiert.begin(), datiert.end(),
                     [](const Fahrt* a, const Fahrt* b) { return a->datum < b->datum; });

    VerbrauchsReihen r;
    double energie = 0.0;
    double strecke = 0.0;
    for (const Fahrt* f : datiert) {
        const double x = static_cast<double>(f->datum.toMSecsSinceEpoch());
        if (f->gefahreneKmSeitLadung > 0 &&
            messwert(f->durchschnittsverbrauch, kHoechsterVerbrauch)) {
            r.verbrauch.append({x, f->durchschnittsverbrauch});
            energie += f->durchschnittsverbrauch * f->gefahreneKmSeitLadung;
            strecke += f->gefahreneKmSeitLadung;
        }
        if (messwert(f->geladen, kHoechsteLadung)) {
            r.geladen.append({x, f->geladen});
        }
    }
    if (strecke > 0.0) {
        r.durchschnitt = energie / strecke;
    }
    return r;
}
