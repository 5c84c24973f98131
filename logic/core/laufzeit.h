#pragma once

#include <QDateTime>
#include <QString>
#include <memory>
#include <optional>

#include "core/ereignis.h"

class Clock;
struct CloudLage;
class Fahrzeugsteuerung;
class Programmlauf;
class ServerZugang;
struct ServerStand;
struct Speicher;

// Everything the process holds besides its records, in one place so that one
// reset (globals::reset) gives a test a clean process. The records themselves
// live in the registry's slots (state/globals.h); the pieces here belong to the
// layers named beside them and are reached through their own accessors.
struct Laufzeit {
    std::shared_ptr<Clock> uhr;                  // core: uhr(); the system clock when empty
    int hintergrundAufgaben = 0;                 // core: tasks started without waiting
    int nutzerAufgaben = 0;                      // core: of those, ones that wait for the user
    std::optional<QString> cloudUmleitung;       // cloud: the build setting when empty
    int cloudZeitlimitMs = 30000;                // cloud: total deadline of one request
    std::shared_ptr<CloudLage> cloudLage;        // cloud: the runs going on, the session's standing
    std::shared_ptr<Speicher> speicher;          // store: the open local store
    int speicherFristMs = 3000;                  // store: open and close wait this for a lock
    std::shared_ptr<ServerZugang> serverZugang;  // store: none until one is installed
    std::shared_ptr<ServerStand> serverStand;    // store: server documents as last read or written
    std::shared_ptr<Fahrzeugsteuerung> steuerung;  // cycle: the default one when empty
    Programmlauf* programmlauf = nullptr;          // cycle: the run this process made
    std::shared_ptr<Programmlauf> ersatzlauf;      // cycle: one made on first use without it
    Ereignisempfaenger ereignisempfaenger;         // core: who hears of events, if anyone
    bool cloudWegGemeldet = false;                 // cloud: "unreachable" told, "again" not yet
    unsigned aufgegebenGemeldet = 0;               // cloud: commands whose give-up was told
};

Laufzeit& laufzeit();
