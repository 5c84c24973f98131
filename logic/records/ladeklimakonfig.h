/*
 * Holds the programme settings and the last seen car state in one value that is copied, compared
 * and stored as a whole.
 */
#pragma once

#include <QDateTime>

#include "records/aufzaehlungen.h"
#include "records/jsonleser.h"

// The charge and climate programmes, and what the control last saw of the car.
struct LadeKlimaKonfig {
    int id = 1;
    // The five times have no initialiser and are invalid in a default-constructed object; create()
    // sets them to the current time.
    QDateTime letzteAbfrage;
    QDateTime letzterKontakt;
    bool geaendert = false;
    bool ladeprozessGestartet = false;
    bool stop = false;
    bool sofortLaden = false;
    // The enumerator's number is its index in the name table used for the stored text.
    LadeProgrammArt ladeProgrammArt = LadeProgrammArt::Kein_Programm;
    KlimaProgramm klimaProgramm = KlimaProgramm::Kein_Programm;
    QDateTime ladenDatumZeit;
    QDateTime klimaDatumZeit;
    bool klimaSofortStarten = false;
    bool wiederholungLadeprogramm = false;
    bool wiederholungKlimaprogramm = false;
    double durchschnittsVerbrauch = 14.5;
    int letzterBatteriewert = 0;
    double letzterChargingStatus = 0.0;
    QDateTime letzteZeit;
    int letzterKmstand = 0;
    bool charging = false;
    bool changeToken = false;
    bool externErlaubt = false;
    bool buttonHoleAutoDaten = false;

    static LadeKlimaKonfig create();
    static LadeKlimaKonfig fromJson(const Json& j);
    Json toJson() const;
    LadeKlimaKonfig copy() const;

    // Compares id too, so copy() equals its source only if the source has id 1.
    bool operator==(const LadeKlimaKonfig&) const = default;
};
