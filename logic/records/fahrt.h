#pragma once

#include <QDateTime>

#include "records/jsonleser.h"

// One charge in the consumption statistics.
struct Fahrt {
    QDateTime datum;
    int kmStandBeiLadung = 0;
    int gefahreneKmSeitLadung = 0;
    double geladen = 0.0;
    double durchschnittsverbrauch = 0.0;

    static Fahrt create();
    // `ok` tells whether the row was usable; an unusable row makes the whole statistic unusable.
    static Fahrt fromJson(const Json& j, bool& ok);
    static Fahrt fromJson(const Json& j);
    Json toJson() const;

    bool operator==(const Fahrt&) const = default;
};
