// One full query run (battery, odometer, position, climate) against the
// in-process cloud simulator on loopback, with a fresh token and with a token
// that is due for renewal.
#include <benchmark/benchmark.h>
#include <QTemporaryDir>

#include "benchmain.h"
#include "carsim.h"
#include "cloud/autodaten.h"
#include "cloud/cloudtransport.h"
#include "cloud/daciabefehle.h"
#include "core/clock.h"
#include "state/globals.h"
#include "store/ladedaten.h"
#include "warte.h"

namespace {

struct Umgebung {
    QTemporaryDir dir;
    carsim::CarSim sim;

    // The order matters: the simulator starts before its address is used, and the login comes last
    // because it needs the redirect and the simulator's own credentials.
    Umgebung() {
        globals::reset();
        globals::appDocumentsPath = dir.path();
        sim.start();
        cloud::setzeUmleitung(sim.baseUrl());
        DaciaAnmeldedaten& d = *globals::daciaAnmeldedaten;
        d.daciaName = sim.settings().loginId;
        d.daciaPasswort = sim.settings().password;
        d.vin = sim.settings().vin;
        sim.car().setLevel(50);
        sim.car().plugIn();
        warte(DaciaBefehle().anmeldung());
    }
    // This body runs before the members are destroyed, so the globals are reset while the
    // simulator and the directory still exist.
    ~Umgebung() { globals::reset(); }
};

void HoleAutodaten(benchmark::State& state) {
    const bool tokenFaellig = state.range(0) != 0;
    // Built outside the loop, so starting the simulator and logging in are not measured.
    Umgebung u;
    size_t anfragen = 0;
    for (auto _ : state) {
        if (tokenFaellig) {
            // Set back in every round, since a renewal would leave the following rounds with a
            // fresh token.
            globals::daciaAnmeldedaten->tokenTime = jetzt().addDays(-1);
        }
        // Emptied in every round, so the counter reports the requests of the last run and not a
        // sum over all of them.
        u.sim.clearJournal();
        warte(holeAutodaten());
        anfragen = u.sim.journal().all().size();
    }
    state.counters["requests"] = double(anfragen);
}

BENCHMARK(HoleAutodaten)
    ->ArgName("tokenDue")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
    return benchMain(argc, argv);
}
