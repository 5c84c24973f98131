#pragma once

#include <QDateTime>
#include <vector>

#include "records/fahrt.h"
#include "records/jsonleser.h"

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

    // One step of the account for the latest readings: the odometer `kmStand`,
    // the battery `akkustand` and the level before the latest report
    // `letzterBatteriewert`. Driving ends a charge; a rise while not charging
    // begins one (a new row, at most `eintraege` kept); a further rise
    // updates the running row. True when the account changed.
    bool neueAblesung(int kmStand, int akkustand, int letzterBatteriewert, const QDateTime& zeit,
                      int eintraege);

    // Drops the oldest rows beyond `grenze` (Config.statistikEintraege); the first row always
    // stays.
    void deleteLastelement(int grenze);

    bool operator==(const Statistik&) const = default;
};
