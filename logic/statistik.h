#pragma once

#include <qcoro/qcorotask.h>
#include <vector>

#include "fahrt.h"
#include "jsonleser.h"

// Running account of driving and charging, with one row per charge, newest first.
struct Statistik {
    int kmStandLetzteLadung = 0;
    int akkustandNachLadenBendet = 0;
    double verbrauchSeitLetzterLadung = 0.0;
    int gefahreneKmSeitLetzterLadung = 0;
    double durchschnittsVerbrauchAktuelleLadung100km = 0.0;
    int letzterkmStand = 0;
    int letzteLadung = 0;
    int akkustandVorLadung = 0;
    bool isLoading = false;
    double kwPreis = 0.0;
    std::vector<Fahrt> fahrtListe;

    static Statistik create();
    static Statistik fromJson(const Json& j);
    Json toJson() const;

    // Updates the account from the latest odometer and battery readings and saves it.
    QCoro::Task<> statistikSetzen();

    // Drops the oldest rows beyond Config.statistikEintraege; the first row always stays.
    void deleteLastelement();

    bool operator==(const Statistik&) const = default;
};
