// Cost of the minute cycle's bookkeeping against the bare store reads it rests on.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <QTemporaryDir>

#include "benchmain.h"
#include "core/clock.h"
#include "cycle/programmlauf.h"
#include "cycle/sequenzen.h"
#include "state/globals.h"
#include "store/dbservice.h"
#include "store/ladedaten.h"
#include "store/logeintrag.h"
#include "store/speicherdaten.h"
#include "warte.h"

namespace {

// A store as after weeks of use: a full log and every record saved once.
struct VollerSpeicher {
    QTemporaryDir dir;

    // The globals are filled before the saves below, which are given only a key and no data, and
    // the path is set first so that the store lies in the temporary directory.
    VollerSpeicher() {
        globals::reset();
        globals::appDocumentsPath = dir.path();
        // No cloud here: the start-up's query runs through all its steps
        // with the contact switched off.
        globals::config->daciaKontaktMode = DaciaKontaktMode::Aus;
        // The minute is i % 60 padded to two digits, so i = 60 gives 17:00 again: the 3000 lines
        // are 60 different texts, each present fifty times.
        for (int i = 0; i < 3000; ++i) {
            globals::logging->verbindungen
                << QStringLiteral("14.12 17:%1 Batterie 57% Charging 1.0 Plugin 1")
                       .arg(i % 60, 2, 10, QLatin1Char('0'));
        }
        for (const char* key : {"config", "ladeKlimaKonfig", "daciaAnmeldedaten", "arbeitsdaten",
                                "proxydaten", "extern", "logging", "statistik", "batteryStatus",
                                "cockpit", "location", "hvacStatus"}) {
            warte(speicherDaten(QString::fromLatin1(key)));
        }
        // This record is not among the keys above and is written directly.
        DBservice::schreibe(sammlungen::LokaleDatenDB, *globals::lokaleDaten);
    }
    ~VollerSpeicher() { globals::reset(); }
};

// Measures ablauf() on a filled store when no query is due. The times are renewed in every round,
// so a long measurement does not let a query fall due.
void QuietCycle(benchmark::State& state) {
    VollerSpeicher s;
    for (auto _ : state) {
        // Saved just now and queried just now: no query is due.
        globals::arbeitsdaten->letztesSpeichern = jetzt();
        globals::ladeKlimaKonfig->letzteAbfrage = jetzt();
        state.PauseTiming();
        // The new times go into the store as well, so that it agrees with memory when ablauf()
        // runs; the pause keeps these two writes out of the measurement.
        DBservice::schreibe(sammlungen::ArbeitsdatenDB, *globals::arbeitsdaten);
        DBservice::schreibe(sammlungen::LadeKlimaKonfigDB, *globals::ladeKlimaKonfig);
        state.ResumeTiming();
        warte(ablauf());
    }
}

// The same eleven documents, read with SQLite and parsed, nothing more.
void BareRead(benchmark::State& state) {
    VollerSpeicher s;
    // The handle comes from DBservice and is not closed here.
    sqlite3* db = DBservice::openDB();
    const Sammlung dokumente[] = {
        sammlungen::ConfigDB,       sammlungen::LadeKlimaKonfigDB, sammlungen::DaciaAnmeldedatenDB,
        sammlungen::ArbeitsdatenDB, sammlungen::LoggingDB,         sammlungen::ExternDB,
        sammlungen::ConfigServerDB, sammlungen::BatteryStatusDB,   sammlungen::CockpitDB,
        sammlungen::LocationDB,     sammlungen::HvacStatusDB};
    for (auto _ : state) {
        for (const Sammlung& d : dokumente) {
            // SQL does not allow a table or column name as a bound parameter, so the statement is
            // put together from the list above.
            const std::string sql =
                std::string("SELECT ") + d.spalte + " FROM " + d.name + " WHERE id = 1";
            sqlite3_stmt* st = nullptr;
            // Prepared anew for each document in each round, so the figure includes the cost of
            // compiling the statement.
            sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr);
            sqlite3_step(st);
            const char* text = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
            // The text belongs to the statement and ends with sqlite3_finalize(), so it is parsed
            // before that. Its length is asked for after the text, so that it counts the bytes of
            // the UTF-8 form.
            Json j = Json::parse(text, text + sqlite3_column_bytes(st, 0));
            // Keeps the compiler from dropping the parse, whose result is not used otherwise.
            benchmark::DoNotOptimize(j);
            sqlite3_finalize(st);
        }
    }
}

void InsertElementFullLog(benchmark::State& state) {
    VollerSpeicher s;
    // Counts on across the rounds, so that each inserted line has a text of its own: OK 1, OK 2
    // and so on.
    int n = 0;
    for (auto _ : state) {
        warte(insertElement(QStringLiteral("Hole Cockpit Daten OK %1").arg(++n)));
    }
}

void StartUpFullStore(benchmark::State& state) {
    VollerSpeicher s;
    // The directory outlives the rounds, so each start finds the saved store while the globals are
    // reset outside the timing.
    const QString pfad = s.dir.path();
    for (auto _ : state) {
        state.PauseTiming();
        globals::reset();
        state.ResumeTiming();
        // Lives for one round only, so its construction and destruction are both part of the
        // measured time.
        Programmlauf lauf(QStringLiteral("1.0.0"), pfad);
        warte(lauf.starte());
    }
}

// Same unit and repetitions as BareRead, so the two figures can be set side by side.
BENCHMARK(QuietCycle)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BareRead)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(InsertElementFullLog)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(StartUpFullStore)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
    return benchMain(argc, argv);
}
