// One simulated day of the whole program at default settings: the start-up and
// 1440 minute cycles on a manual clock against the in-process cloud simulator.
// The car stands at 70 % on the first morning, is driven at 07:30 and 17:00
// (15 % each), plugged in at 18:00 at 40 % and charged to the limit; later
// days start from there. The connection log is full: 3000 lines, and
// `loglaenge` 3000, as after months of use.
//
// Prints per simulated day: wall and CPU time (the simulator runs in the same
// process and is included), documents saved to the local store and their
// bytes, cloud requests, and the peak resident memory of the process; then
// the commands sent and a digest of every stored record at the end of the
// day, so that two builds can be shown to do the same work.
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
#include <ctime>
#include <map>
#include <string>

#include "carsim.h"
#include "cloud/cloudtransport.h"
#include "store/dbservice.h"
#include "szenarioumgebung.h"

namespace {

struct Schreibzaehler {
    double cpu = 0;  // spent counting: not the program's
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
    timespec anfang{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &anfang);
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
    timespec ende{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ende);
    z.cpu += double(ende.tv_sec - anfang.tv_sec) + double(ende.tv_nsec - anfang.tv_nsec) / 1e9;
    return 0;
}

double cpuSekunden() {
    rusage r{};
    getrusage(RUSAGE_SELF, &r);
    return double(r.ru_utime.tv_sec + r.ru_stime.tv_sec) +
           double(r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1e6;
}

// FNV-1a, enough to tell two runs' documents apart.
unsigned long long digest(const char* daten, size_t n,
                          unsigned long long h = 14695981039346656037ull) {
    for (size_t i = 0; i < n; ++i) {
        h = (h ^ static_cast<unsigned char>(daten[i])) * 1099511628211ull;
    }
    return h;
}

// The stored text of every collection, read with SQLite itself.
std::map<std::string, unsigned long long> dokumentDigests(sqlite3* db) {
    std::map<std::string, unsigned long long> d;
    for (const Sammlung& s : sammlungen::alle) {
        const std::string sql = std::string("SELECT ") + s.spalte + " FROM " + s.name;
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
            continue;
        }
        unsigned long long h = digest("", 0);
        while (sqlite3_step(st) == SQLITE_ROW) {
            std::string text(static_cast<const char*>(sqlite3_column_blob(st, 0)),
                             size_t(sqlite3_column_bytes(st, 0)));
            // The simulator hands out random tokens; the rest must match.
            if (std::strcmp(s.name, "DaciaAnmeldedatenDB") == 0) {
                Json j = Json::parse(text, nullptr, false);
                if (j.is_object()) {
                    j["id_token"] = "(random)";
                    text = j.dump();
                }
            }
            h = digest(text.data(), text.size(), h);
        }
        sqlite3_finalize(st);
        d[s.name] = h;
    }
    return d;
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
    globals::config->loglaenge = 3000;
    for (int i = 0; i < 3000; ++i) {
        globals::logging->verbindungen
            << QStringLiteral("09.03 17:%1 Batterie 57% Charging 1.0 Plugin 1")
                   .arg(i % 60, 2, 10, QLatin1Char('0'));
    }
    szenario::speichere({"daciaAnmeldedaten", "config", "logging"});

    Schreibzaehler zaehler;
    sqlite3* db = DBservice::openDB();
    const int oeffnungen = DBservice::oeffnungen();
    sqlite3_trace_v2(db, SQLITE_TRACE_STMT, beiAnweisung, &zaehler);

    const auto lauf = szenario::starteProgramm(QStringLiteral("bench"), dir.path());

    std::fprintf(stderr, "%-4s %9s %9s %11s %9s %11s %9s %7s %s\n", "day", "wall s", "cpu s",
                 "cpu-count s", "docs", "doc bytes", "requests", "errors", "car at 24:00");
    for (int tag = 0; tag < tage; ++tag) {
        const auto um = [&](int stunde, int minute) {
            return QDateTime(beginn.date().addDays(tag), QTime(stunde, minute));
        };
        const Schreibzaehler vorher = zaehler;
        const size_t anfragenVorher = sim.journal().all().size();
        const auto wandStart = std::chrono::steady_clock::now();
        const double cpuStart = cpuSekunden();
        int fehler = 0;

        fehler += szenario::laufeBis(*uhr, *lauf, um(7, 30));
        auto_.drive(25, 15);
        fehler += szenario::laufeBis(*uhr, *lauf, um(17, 0));
        auto_.drive(25, 15);
        fehler += szenario::laufeBis(*uhr, *lauf, um(18, 0));
        auto_.plugIn();
        fehler += szenario::laufeBis(*uhr, *lauf, um(23, 59).addSecs(60));

        const double wand =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - wandStart).count();
        const double cpu = cpuSekunden() - cpuStart;
        // "cpu-count": without the CPU time of counting the writes above.
        std::fprintf(stderr, "%-4d %9.3f %9.3f %11.3f %9ld %11ld %9zu %7d %d %%\n", tag + 1, wand,
                     cpu, cpu - (zaehler.cpu - vorher.cpu), zaehler.dokumente - vorher.dokumente,
                     zaehler.bytes - vorher.bytes, sim.journal().all().size() - anfragenVorher,
                     fehler, auto_.report().batteryLevel);
        std::fprintf(stderr, "     commands:");
        unsigned long long befehle = digest("", 0);
        for (size_t i = anfragenVorher; i < sim.journal().all().size(); ++i) {
            const carsim::JournalEntry& e = sim.journal().all()[i];
            if (e.endpoint == carsim::Endpoint::ChargeCommand ||
                e.endpoint == carsim::Endpoint::HvacCommand) {
                const QByteArray z = e.time.toString(QStringLiteral("HH:mm")).toUtf8() + ' ' +
                                     carsim::endpointName(e.endpoint).toUtf8() + ' ' + e.body;
                befehle = digest(z.constData(), size_t(z.size()), befehle);
                std::fprintf(stderr, " %s %s", qPrintable(e.time.toString(QStringLiteral("HH:mm"))),
                             qPrintable(carsim::endpointName(e.endpoint)));
            }
        }
        std::fprintf(stderr, " (digest %016llx)\n", befehle);
        const auto digests = dokumentDigests(DBservice::openDB());
        unsigned long long alle = digest("", 0);
        for (const auto& [name, h] : digests) {
            alle = digest(reinterpret_cast<const char*>(&h), sizeof h, alle);
        }
        std::fprintf(stderr, "     records at 24:00: digest %016llx\n", alle);
        if (tag + 1 == tage) {
            std::fprintf(stderr, "\nstore writes on the last day by collection:\n");
            for (const auto& [name, z] : zaehler.jeSammlung) {
                const auto alt = vorher.jeSammlung.find(name);
                const long n = z.first - (alt == vorher.jeSammlung.end() ? 0 : alt->second.first);
                const long b = z.second - (alt == vorher.jeSammlung.end() ? 0 : alt->second.second);
                std::fprintf(stderr, "  %-20s %7ld docs %12ld bytes\n", name.c_str(), n, b);
            }
            std::fprintf(stderr, "\nrecords at the end by collection:\n");
            for (const auto& [name, h] : dokumentDigests(DBservice::openDB())) {
                std::fprintf(stderr, "  %-20s %016llx\n", name.c_str(), h);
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
