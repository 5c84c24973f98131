// How long the event loop stands still while another program holds the store
// locked. A 10 ms heartbeat timer runs beside the whole program (start-up and
// minute cycles on a manual clock against the in-process cloud simulator,
// with a full log of 3000 lines); the longest gap between two beats is the
// longest stall the window would show.
//
// Three phases of simulated cycles: the store free, the store held by another
// connection (BEGIN IMMEDIATE, as the sqlite3 tool does while a user edits),
// and free again. Prints the longest gap per phase, the documents left
// pending, and whether every record in the store equals the registry's at
// the end (nothing lost).
//
//   bench_stillstand [minutes per phase]
#include <sqlite3.h>
#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "carsim.h"
#include "cloud/cloudtransport.h"
#include "store/dbservice.h"
#include "szenarioumgebung.h"

namespace {

using Uhrzeit = std::chrono::steady_clock;

// Beats every 10 ms and remembers the longest gap since the last reset.
class Herzschlag {
  public:
    Herzschlag() {
        timer_.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            const auto jetzt = Uhrzeit::now();
            longest_ = std::max(longest_, jetzt - letzter_);
            letzter_ = jetzt;
        });
        timer_.start(10);
    }
    void neu() {
        letzter_ = Uhrzeit::now();
        longest_ = {};
    }
    double laengsteMs() const {
        return std::chrono::duration<double, std::milli>(longest_).count();
    }

  private:
    QTimer timer_;
    Uhrzeit::time_point letzter_ = Uhrzeit::now();
    Uhrzeit::duration longest_{};
};

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int minuten = argc > 1 ? std::max(1, std::atoi(argv[1])) : 30;
    if (std::freopen("/dev/null", "w", stdout) == nullptr) {
        return 1;
    }

    QTemporaryDir dir;
    const QDateTime beginn(QDate(2026, 3, 10), QTime(17, 0));
    auto uhr = std::make_shared<ManualClock>(beginn);
    globals::reset();
    setzeUhr(uhr);
    globals::appDocumentsPath = dir.path();

    carsim::CarSim sim;
    if (!sim.start()) {
        std::fprintf(stderr, "simulator did not start\n");
        return 1;
    }
    cloud::setzeUmleitung(sim.baseUrl());
    auto& auto_ = sim.car();
    auto_.setLevel(40);
    auto_.setMileage(12000);

    DaciaAnmeldedaten& d = *globals::daciaAnmeldedaten;
    d.daciaName = sim.settings().loginId;
    d.daciaPasswort = sim.settings().password;
    d.vin = sim.settings().vin;
    globals::config->loglaenge = 3000;
    for (int i = 0; i < 3000; ++i) {
        globals::logging->verbindungen
            << QStringLiteral("09.03 17:%1 Batterie 57% Charging 1.0 Plugin 1")
                   .arg(i % 60, 2, 10, QLatin1Char('0'));
    }
    szenario::speichere({"daciaAnmeldedaten", "config", "logging"});
    const auto lauf = szenario::starteProgramm(QStringLiteral("bench"), dir.path());
    auto_.plugIn();

    Herzschlag herz;
    sqlite3* fremd = nullptr;
    sqlite3_open(QFile::encodeName(DBservice::dateiPfad()).constData(), &fremd);

    std::fprintf(stderr, "%-10s %7s %14s %8s %8s\n", "phase", "cycles", "longest gap ms", "pending",
                 "errors");
    const char* phasen[] = {"free", "locked", "free again"};
    for (int phase = 0; phase < 3; ++phase) {
        if (phase == 1 &&
            sqlite3_exec(fremd, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) {
            std::fprintf(stderr, "could not take the lock\n");
            return 1;
        }
        if (phase == 2) {
            sqlite3_exec(fremd, "COMMIT", nullptr, nullptr, nullptr);
        }
        herz.neu();
        // As under the scheduler, the loop runs between two cycles.
        const int fehler = szenario::laufeBis(*uhr, *lauf, uhr->jetzt().addSecs(60 * minuten),
                                              [] { QCoreApplication::processEvents(); });
        std::fprintf(stderr, "%-10s %7d %14.1f %8d %8d\n", phasen[phase], minuten,
                     herz.laengsteMs(), DBservice::ausstehend(), fehler);
    }
    sqlite3_close(fremd);

    // Nothing lost: every record in the store is the registry's.
    bool gleich = true;
    const std::pair<Sammlung, Json> pruefen[] = {
        {sammlungen::ConfigDB, globals::config->toJson()},
        {sammlungen::ArbeitsdatenDB, globals::arbeitsdaten->toJson()},
        {sammlungen::LadeKlimaKonfigDB, globals::ladeKlimaKonfig->toJson()},
        {sammlungen::LoggingDB, globals::logging->toJson()},
        {sammlungen::StatistikDB, globals::statistik->toJson()},
        {sammlungen::BatteryStatusDB, globals::autoInfos->batteryStatus.toJson()},
    };
    DBservice::schliessen();
    for (const auto& [s, json] : pruefen) {
        const auto text = DBservice::leseText(s);
        if (!text || *text != json.dump()) {
            std::fprintf(stderr, "differs from the registry: %s\n", s.name);
            gleich = false;
        }
    }
    std::fprintf(stderr, "\nstore equals the registry at the end: %s\n", gleich ? "yes" : "NO");
    std::fprintf(stderr, "car at the end: %d %%, store notices: %lld\n",
                 auto_.report().batteryLevel, static_cast<long long>(DBservice::hinweise().size()));
    globals::reset();
    return 0;
}
