/*
 * Holds the settings as one plain value whose member initialisers are the defaults. A
 * default-constructed Config is therefore complete except for daciaAbfrageAusBis, which has no
 * initialiser.
 */
#pragma once

#include <QDateTime>
#include <QString>

#include "records/aufzaehlungen.h"
#include "records/jsonleser.h"

// The user's settings.
struct Config {
    int id = 1;
    int ladebegrenzung = 80;
    int ladebegrenzungB1 = 80;
    int ladebegrenzungB2 = 85;
    int ladebegrenzungB3 = 90;
    int ladebegrenzungB4 = 95;
    int ladebegrenzungB5 = 97;
    int ladebegrenzungB6 = 100;
    bool app100PAbschaltung = false;
    double durchschnittsVerbrauch = 14.5;
    bool klimastart100ProzentMax = false;
    int sekundenBefehl = 15;
    int sekundenRefreshScreen = 30;
    bool ladegrenzeImmerAktiv = true;
    bool ladestartImmerAktiv = true;
    int deltaLadeMinuten = 60;
    int neustartMinuten = 60;
    bool erweiterteEinstellungen = true;
    bool logGenau = true;
    // Meant as the limit for Logging::deleteLastelement, which cuts lines from the end of the
    // list.
    int loglaenge = 3000;
    int zyklus = 10;
    bool immerKlimaVorLaden = false;
    bool datumAnzeigeLaden = true;
    QString sprache = QStringLiteral("de");
    // Meant as the limit for Statistik::deleteLastelement, which keeps one row even for 0 or a
    // negative value.
    int statistikEintraege = 20;
    bool daciaAbfrageEin = false;
    int daciaAbfrageAusStd = 3;
    // Starts as an invalid QDateTime, so check isValid() before calculating with it.
    QDateTime daciaAbfrageAusBis;
    DaciaKontaktMode daciaKontaktMode = DaciaKontaktMode::An;
    int beendenXAm = 80;

    static Config create();
    static Config fromJson(const Json& j);
    Json toJson() const;
    Config copy() const;

    bool operator==(const Config&) const = default;
};
