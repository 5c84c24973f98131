// How long one minute cycle lasts when the identity service trickles: every
// login gets its answer one byte every few seconds, so no login ever
// completes. The car is charging past its limit and an immediate climate
// start is pending, so the cycle wants a query, a charge stop and a climate
// start, and a second pass follows its commands. Runs on the system clock
// with the real request deadline, the way the program runs; prints, per
// cycle, its length in real seconds, the login attempts and the requests that
// reached the vehicle API.
//
//   bench_zyklusdauer [cycles]   (default 2)
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

#include "carsim.h"
#include "cloud/cloudtransport.h"
#include "core/clock.h"
#include "cycle/sequenzen.h"
#include "store/speicherdaten.h"
#include "szenarioumgebung.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int zyklen = argc > 1 ? std::max(1, std::atoi(argv[1])) : 2;
    if (std::freopen("/dev/null", "w", stdout) == nullptr) {
        return 1;
    }

    QTemporaryDir dir;
    globals::reset();
    globals::appDocumentsPath = dir.path();

    carsim::CarSim sim;
    if (!sim.start()) {
        std::fprintf(stderr, "simulator did not start\n");
        return 1;
    }
    cloud::setzeUmleitung(sim.baseUrl());
    sim.inject(carsim::Endpoint::Login, carsim::Fault::trickle(5000));
    sim.car().setLevel(85);
    sim.car().plugIn();
    sim.car().startCharging();

    // The stored session is old and no longer known to the cloud.
    DaciaAnmeldedaten& d = *globals::daciaAnmeldedaten;
    d.daciaName = sim.settings().loginId;
    d.daciaPasswort = sim.settings().password;
    d.vin = sim.settings().vin;
    d.accountId = sim.settings().accountId;
    d.id_token = QStringLiteral("abgelaufen");
    d.tokenTime = jetzt().addDays(-1);
    globals::config->zyklus = 5;
    globals::config->ladebegrenzung = 80;
    LadeKlimaKonfig& k = *globals::ladeKlimaKonfig;
    k.letzteAbfrage = jetzt().addSecs(-3600);
    k.letzterBatteriewert = 84;
    k.letzterChargingStatus = 1.0;
    k.klimaSofortStarten = true;
    BatteryStatus& b = globals::autoInfos->batteryStatus;
    b.batteryLevel = 85;
    b.plugStatus = 1;
    b.chargingStatus = 1.0;
    b.chargingRemainingTime = 60;
    szenario::speichere(
        {"config", "daciaAnmeldedaten", "ladeKlimaKonfig", "arbeitsdaten", "batteryStatus"});

    std::fprintf(stderr, "%-6s %10s %8s %18s %s\n", "cycle", "seconds", "logins",
                 "vehicle requests", "ended by");
    for (int i = 1; i <= zyklen; ++i) {
        sim.clearJournal();
        QElapsedTimer t;
        t.start();
        QString ende = QStringLiteral("its end");
        try {
            ::warte(ablauf());
        } catch (const std::exception& e) {
            ende = QString::fromUtf8(e.what());
        }
        const auto& j = sim.journal();
        const int fahrzeug = int(j.all().size()) - j.count(carsim::Endpoint::Login) -
                             j.count(carsim::Endpoint::Jwt) - j.count(carsim::Endpoint::Persons);
        std::fprintf(stderr, "%-6d %10.1f %8d %18d %s\n", i, double(t.elapsed()) / 1000.0,
                     j.count(carsim::Endpoint::Login), fahrzeug, qPrintable(ende));
    }
    globals::reset();
    return 0;
}
