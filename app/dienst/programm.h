// The program's entry: the window, the service without a window, or the
// status lines, chosen by the command line.
#pragma once

#include <QString>
#include <memory>

class Clock;

// What only the test build may change: the production program has no
// environment overrides at all.
struct Pruefvorgaben {
    QString cloudUmleitung;      // every cloud request to this local base address
    std::shared_ptr<Clock> uhr;  // the process clock
};

// Without options the window starts; "--headless" runs start-up and the
// minute cycle without it, "--status" prints the records and ends.
int kelvaroProgramm(int argc, char* argv[], const Pruefvorgaben& vorgaben = {});
