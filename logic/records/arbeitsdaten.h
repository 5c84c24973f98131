#pragma once

#include <QDateTime>
#include <optional>

#include "records/aufzaehlungen.h"

#include "records/jsonleser.h"

// Command counters and error flags of the running control.
struct Arbeitsdaten {
    double proMinute = 1.0;
    bool prozent100Fehler = false;
    bool klimastart100ProzentGestartet = false;
    bool batteryHoleFehler = false;
    bool buttonHoleAutoDaten = false;
    QDateTime letztesSpeichern;
    int befehlLadenSart = 0;
    int befehlLadenStopp = 0;
    int befehlKlimaStart = 0;
    QDateTime letzteProxyAbfrage;
    bool plugin3Fehler = false;
    QDateTime naechsteDaciaAbfrage;

    static Arbeitsdaten create();
    static Arbeitsdaten fromJson(const Json& j);
    Json toJson() const;

    bool operator==(const Arbeitsdaten&) const = default;
};

// Pending-command level of the counters; no value when a counter is negative.
std::optional<Befehle> befehle(const Arbeitsdaten& a);
