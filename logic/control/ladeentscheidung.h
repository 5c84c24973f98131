#pragma once

#include "records/aufzaehlungen.h"
#include "records/batterystatus.h"
#include "records/config.h"
#include "records/ladeklimakonfig.h"

// Whether the car charges now: plugged in with a charging status, and the
// status changed since the report before, is 1.0, or the level rose.
bool laedt(const BatteryStatus& b, int letzterBatteriewert, double letzterChargingStatus);

// The charge rules, one per situation the charge evaluation tells apart.
enum class Laderegel {
    keine,
    keinPlugin,
    unterschwellwertKeinLadenStop,
    unterSchwellwertKeinProgrammNichtLaden,
    unterSchwellwertProgrammAbNichtLaden,
    unterSchwellwertProgrammBisNichtLaden,
    unterSchwellwertProgrammBis80NichtLaden,
    unterSchwellwertProgrammAbLaden,
    unterSchwellwertProgrammBisLaden,
    unterSchwellwertProgrammBis80Laden,
    ueberSchwellwertLadenOderSofortStopp,
};

// What the charge evaluation reads of the records.
struct Ladesituation {
    int batteryLevel = 0;
    int plugStatus = 0;
    bool charging = false;
    bool plugin3Fehler = false;
    bool stop = false;
    LadeProgrammArt art = LadeProgrammArt::Kein_Programm;
    int ladebegrenzung = 80;
    bool app100PAbschaltung = false;
    bool ladegrenzeImmerAktiv = true;
    bool ladestartImmerAktiv = true;

    static Ladesituation aus(const BatteryStatus& b, bool charging, bool plugin3Fehler,
                             const LadeKlimaKonfig& k, const Config& c);
};

struct Ladeentscheidung {
    Laderegel regel = Laderegel::keine;
    // The 100 % flags go back: not charging short of 100 %, or charging below the limit.
    bool prozent100Zuruecksetzen = false;

    bool operator==(const Ladeentscheidung&) const = default;
};

// The rule to run for a situation; decides only, acts on nothing.
Ladeentscheidung entscheide(const Ladesituation& s);
