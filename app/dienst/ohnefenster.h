// The program's modes without a window: the service, the status lines and
// the set-up of the cloud login from a terminal. They need neither a display
// nor the widget libraries.
#pragma once

#include <QString>
#include <memory>

class Clock;

// What only the test build may change: the released program has no
// environment overrides at all.
struct Pruefvorgaben {
    QString cloudUmleitung;      // every cloud request to this local base address
    std::shared_ptr<Clock> uhr;  // the process clock
};

// Names the program for Qt and applies the test build's overrides; every mode
// calls it right after its application object exists.
void richteProgrammEin(const Pruefvorgaben& vorgaben);

// Whether the command line asks for a mode without a window, for help or the
// version, or holds an option that is none of these nor one of Qt's for a
// window (that one ends with the usage, and needs no display for it); decided
// before any application object exists.
bool ohneFenster(int argc, char* argv[]);

// "--headless" runs start-up and the minute cycle, "--status" prints the
// records, "--login" sets up the cloud login; the exit status.
int ohneFensterAusfuehren(int argc, char* argv[], const Pruefvorgaben& vorgaben = {});
