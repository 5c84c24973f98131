// The series of the trend chart on the trip table, computed from the trips
// alone, so that what the chart shows can be checked without drawing it.
#pragma once

#include <QList>
#include <QPointF>
#include <optional>
#include <vector>

#include "records/fahrt.h"

struct VerbrauchsReihen {
    // x: the trip's date in milliseconds since the epoch, oldest first.
    QList<QPointF> verbrauch;  // y: kWh per 100 km of the stretch before the charge
    QList<QPointF> geladen;    // y: kWh charged
    // Consumption over all shown stretches together (energy over distance),
    // so a short stretch does not weigh as much as a long one; none without
    // a consumption point.
    std::optional<double> durchschnitt;

    bool leer() const { return verbrauch.isEmpty() && geladen.isEmpty(); }
};

// Leaves out what is no measurement: a consumption without kilometres, a
// value that is not finite, not above zero or beyond any car's reach, and a
// charge of nothing. A trip without a valid date gives no point at all.
VerbrauchsReihen verbrauchsReihen(const std::vector<Fahrt>& fahrten);
