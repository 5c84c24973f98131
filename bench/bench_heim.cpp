// Cost of the home-automation link: the quiet minute cycle with MQTT off and
// on (a mosquitto on loopback with TLS and a password, discovery on), and the
// resident memory with it off and on. Target: on at most 1.1 times off, and
// at most 2 MB more memory.
#include <benchmark/benchmark.h>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QSslSocket>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "benchmain.h"
#include "core/async.h"
#include "core/clock.h"
#include "cycle/programmlauf.h"
#include "cycle/sequenzen.h"
#include "heim/heimbruecke.h"
#include "hintergrund.h"
#include "mosquittoserver.h"
#include "nichtsfaellig.h"
#include "state/globals.h"
#include "store/dbservice.h"
#include "store/speicherdaten.h"
#include "warte.h"

namespace {

MosquittoServer& broker() {
    static MosquittoServer b;
    return b;
}

// A memory figure of this process from /proc (VmRSS:, VmHWM:) in kB.
long speicherKb(const char* feld) {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) {
        return -1;
    }
    for (const QByteArray& z : f.readAll().split('\n')) {
        if (z.startsWith(feld)) {
            return z.mid(qsizetype(std::strlen(feld))).trimmed().split(' ').value(0).toLong();
        }
    }
    return -1;
}

// The program started with every record saved, the contact off (no cloud),
// and the link on or off beside it, as both modes run it.
struct Installation {
    QTemporaryDir dir;
    std::unique_ptr<Programmlauf> lauf;
    std::unique_ptr<HeimBruecke> bruecke;

    explicit Installation(bool mqtt) {
        globals::reset();
        globals::appDocumentsPath = dir.path();
        globals::config->daciaKontaktMode = DaciaKontaktMode::Aus;
        globals::daciaAnmeldedaten->vin = QStringLiteral("UU1BENCH000000001");
        for (const char* key : {"config", "ladeKlimaKonfig", "daciaAnmeldedaten", "arbeitsdaten",
                                "proxydaten", "extern", "logging", "statistik", "batteryStatus",
                                "cockpit", "location", "hvacStatus"}) {
            warte(speicherDaten(QString::fromLatin1(key)));
        }
        MqttEinstellungen e;
        e.an = mqtt;
        e.host = QStringLiteral("127.0.0.1");
        e.port = broker().port();
        e.tls = true;
        e.caDatei = broker().caDatei();
        e.benutzer = MosquittoServer::benutzer();
        e.passwort = MosquittoServer::passwort();
        e.speichere(dir.path());
        lauf = std::make_unique<Programmlauf>(QStringLiteral("1.0.0"), dir.path());
        bruecke = std::make_unique<HeimBruecke>(*lauf, dir.path());
        warte(lauf->starte());
        if (mqtt && !laufeBisDass([this] { return bruecke->verbindung().istVerbunden(); },
                                  std::chrono::seconds(10))) {
            std::fputs("no connection to the broker\n", stderr);
            std::exit(1);
        }
        // The first publication of everything is not part of a quiet cycle.
        laufeBisDass([] { return false; }, std::chrono::milliseconds(300));
        warteAufHintergrund();
    }
    ~Installation() {
        warteAufHintergrund();
        bruecke.reset();
        lauf.reset();
        globals::reset();
    }
};

// One quiet cycle as the run's scheduler makes it: the cycle, then the end of
// the run's work, which the link answers by publishing what changed (nothing).
void QuietCycle(benchmark::State& state) {
    Installation inst(state.range(0) != 0);
    for (auto _ : state) {
        state.PauseTiming();
        nichtsFaellig();
        state.ResumeTiming();
        warte(ablauf());
        emit inst.lauf->arbeitBeendet();
        warteAufHintergrund();
    }
}

// Resident memory after a minute's worth of quiet cycles with the link off or
// on. Run each in a process of its own, so that one does not inherit the
// other's heap:
//   bench_heim --benchmark_filter=Memory/mqtt:0   and   Memory/mqtt:1
void Memory(benchmark::State& state) {
    // The program talks to the car's cloud over HTTPS, so OpenSSL is loaded
    // and set up in every real run, with the link or without it.
    if (!QSslSocket::supportsSsl()) {
        state.SkipWithError("no TLS");
        return;
    }
    for (auto _ : state) {
        Installation inst(state.range(0) != 0);
        for (int i = 0; i < 60; ++i) {
            warte(ablauf());
            emit inst.lauf->arbeitBeendet();
            warteAufHintergrund();
        }
        state.counters["rss_kB"] = double(speicherKb("VmRSS:"));
        state.counters["peak_kB"] = double(speicherKb("VmHWM:"));
    }
}

BENCHMARK(QuietCycle)
    ->ArgName("mqtt")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(Memory)->ArgName("mqtt")->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return benchMain(argc, argv);
}
