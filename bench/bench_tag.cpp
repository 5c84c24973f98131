// One simulated day of the whole program at default settings: the start-up and
// 1440 minute cycles on a manual clock against the in-process cloud simulator.
// The car stands at 70 % on the first morning, is driven at 07:30 and 17:00
// (15 % each), plugged in at 18:00 at 40 % and charged to the limit; later
// days start from there.
//
// Prints per simulated day: wall and CPU time (the simulator runs in the same
// process and is included), documents saved to the local store and their
// bytes, cloud requests, and the peak resident memory of the process.
//
//   bench_tag [days]      days > 1 repeat the plan and show how the cost grows
#include <sqlite3.h>
#include <sys/resource.h>
#include <QCoreApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "../tests/szenarioumgebung.h"
#include "carsim.h"
#include "cloud/cloudtransport.h"
#include "store/dbservice.h"

namespace {

struct Schreibzaehler {
    long dokumente = 0;
    long bytes = 0;
    std::map<std::string, std::pair<long, long>> jeSammlung;  // documents, bytes
};

// Sees every statement the store runs; a write is an INSERT with one bound
// document, whose size is the expanded text minus the statement around it.
int beiAnweisung(unsigned art, void* kontext, void* p, void* x) {
    if (art != SQLITE_TRACE_STMT) {
        return 0;
    }
    auto* stmt = static_cast<sqlite3_stmt*>(p);
    const char* sql = static_cast<const char*>(x);
    if (sqlite3_stmt_readonly(stmt) || std::strncmp(sql, "INSERT", 6) != 0) {
        return 0;
    }
    char* voll = sqlite3_expanded_sql(stmt);
    const long bytes = voll ? long(std::strlen(voll)) - (long(std::strlen(sql)) - 1) - 2 : 0;
    sqlite3_free(voll);
    const char* name = std::strstr(sql, "INTO ");
    std::string sammlung = name ? std::string(name + 5, std::strcspn(name + 5, " (")) : "?";
    auto& z = *static_cast<Schreibzaehler*>(kontext);
    ++z.dokumente;
    z.bytes += bytes;
    auto& s = z.jeSammlung[sammlung];
    ++s.first;
    s.second += bytes;
    return 0;
}

double cpuSekunden() {
    rusage r{};
    getrusage(RUSAGE_SELF, &r);
    return double(r.ru_utime.tv_sec + r.ru_stime.tv_sec) +
           double(r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1e6;
}

long spitzeKb() {
    rusage r{};
    getrusage(RUSAGE_SELF, &r);
    return r.ru_maxrss;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int tage = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1;
    // The program's diagnostic lines go nowhere; the report goes to standard error.
    if (std::freopen("/dev/null", "w", stdout) == nullptr) {
        return 1;
    }

    QTemporaryDir dir;
    const QDateTime beginn(QDate(2026, 3, 10), QTime(0, 0));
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
    auto_.setLevel(70);
    auto_.setMileage(12000);

    DaciaAnmeldedaten& d = *globals::daciaAnmeldedaten;
    d.daciaName = sim.settings().loginId;
    d.daciaPasswort = sim.settings().password;
    d.vin = sim.settings().vin;
    szenario::speichere({"daciaAnmeldedaten"});

    Schreibzaehler zaehler;
    sqlite3* db = DBservice::openDB();
    const int oeffnungen = DBservice::oeffnungen();
    sqlite3_trace_v2(db, SQLITE_TRACE_STMT, beiAnweisung, &zaehler);

    ::warte(programmStart(QStringLiteral("bench"), dir.path()));

    std::fprintf(stderr, "%-4s %9s %9s %9s %11s %9s %7s %s\n", "day", "wall s", "cpu s", "docs",
                 "doc bytes", "requests", "errors", "car at 24:00");
    for (int tag = 0; tag < tage; ++tag) {
        const auto um = [&](int stunde, int minute) {
            return QDateTime(beginn.date().addDays(tag), QTime(stunde, minute));
        };
        const Schreibzaehler vorher = zaehler;
        const size_t anfragenVorher = sim.journal().all().size();
        const auto wandStart = std::chrono::steady_clock::now();
        const double cpuStart = cpuSekunden();
        int fehler = 0;

        fehler += szenario::laufeBis(*uhr, um(7, 30));
        auto_.drive(25, 15);
        fehler += szenario::laufeBis(*uhr, um(17, 0));
        auto_.drive(25, 15);
        fehler += szenario::laufeBis(*uhr, um(18, 0));
        auto_.plugIn();
        fehler += szenario::laufeBis(*uhr, um(23, 59).addSecs(60));

        const double wand =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - wandStart).count();
        const double cpu = cpuSekunden() - cpuStart;
        std::fprintf(stderr, "%-4d %9.3f %9.3f %9ld %11ld %9zu %7d %d %%\n", tag + 1, wand, cpu,
                     zaehler.dokumente - vorher.dokumente, zaehler.bytes - vorher.bytes,
                     sim.journal().all().size() - anfragenVorher, fehler,
                     auto_.report().batteryLevel);
        if (tag + 1 == tage) {
            std::fprintf(stderr, "\nstore writes on the last day by collection:\n");
            for (const auto& [name, z] : zaehler.jeSammlung) {
                const auto alt = vorher.jeSammlung.find(name);
                const long n = z.first - (alt == vorher.jeSammlung.end() ? 0 : alt->second.first);
                const long b = z.second - (alt == vorher.jeSammlung.end() ? 0 : alt->second.second);
                std::fprintf(stderr, "  %-20s %7ld docs %12ld bytes\n", name.c_str(), n, b);
            }
        }
    }
    std::fprintf(stderr, "\npeak memory (ru_maxrss): %ld KiB\n", spitzeKb());
    if (DBservice::oeffnungen() != oeffnungen) {
        std::fprintf(stderr,
                     "warning: the store was reopened; writes after that are not counted\n");
    }
    sqlite3_trace_v2(DBservice::openDB(), 0, nullptr, nullptr);
    globals::reset();
    return 0;
}
