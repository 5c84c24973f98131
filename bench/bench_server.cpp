// Cost of server use: the quiet minute cycle with server use off and on (a
// FerretDB on loopback, TLS and SCRAM), the opens it makes, and one open alone.
#include <benchmark/benchmark.h>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "benchmain.h"
#include "core/async.h"
#include "core/clock.h"
#include "cycle/sequenzen.h"
#include "ferretserver.h"
#include "hintergrund.h"
#include "nichtsfaellig.h"
#include "server/mongodb.h"
#include "state/globals.h"
#include "store/dbservice.h"
#include "store/speicherdaten.h"
#include "warte.h"

namespace {

FerretServer& ferret() {
    static FerretServer f;
    return f;
}

// Counts the opens that pass through to the real access; the logins are the real access's count.
class ZaehlenderZugang : public ServerZugang {
  public:
    explicit ZaehlenderZugang(std::shared_ptr<MongoZugang> echt) : echt_(std::move(echt)) {}
    QCoro::Task<ServerOeffnung> openUserDB(ConfigProxyServer konto) override {
        ++oeffnungen;
        return echt_->openUserDB(std::move(konto));
    }
    void sitzungBeginnen() override { echt_->sitzungBeginnen(); }
    void sitzungBeenden() override { echt_->sitzungBeenden(); }
    int anmeldungen() const { return echt_->anmeldungen(); }
    int oeffnungen = 0;

  private:
    std::shared_ptr<MongoZugang> echt_;
};

// Every record saved once, with server use off or on.
struct Installation {
    QTemporaryDir dir;
    std::shared_ptr<ZaehlenderZugang> zugang;

    explicit Installation(bool server) {
        static int nummer = 0;
        globals::reset();
        globals::appDocumentsPath = dir.path();
        globals::config->daciaKontaktMode = DaciaKontaktMode::Aus;
        zugang = std::make_shared<ZaehlenderZugang>(
            std::make_shared<MongoZugang>(MongoEinstellungen{ferret().caDatei()}));
        globals::setzeServerZugang(zugang);
        ConfigProxyServer k = ferret().legeKontoAn(QStringLiteral("bench%1").arg(++nummer),
                                                   QStringLiteral("Kv-Geheim-bench"));
        k.proxyBenutzen = server;
        globals::configProxyServer.set(k);
        for (const char* key : {"config", "ladeKlimaKonfig", "daciaAnmeldedaten", "arbeitsdaten",
                                "proxydaten", "extern", "logging", "statistik", "batteryStatus",
                                "cockpit", "location", "hvacStatus"}) {
            warte(speicherDaten(QString::fromLatin1(key)));
        }
        DBservice::schreibe(sammlungen::LokaleDatenDB, *globals::lokaleDaten);
        warteAufHintergrund();
    }
    ~Installation() {
        warteAufHintergrund();
        globals::reset();
    }
};

void QuietCycle(benchmark::State& state) {
    Installation inst(state.range(0) != 0);
    int zyklen = 0;
    int oeffnungen = 0;
    int anmeldungen = 0;
    for (auto _ : state) {
        state.PauseTiming();
        nichtsFaellig();
        const int oeffnungenVorher = inst.zugang->oeffnungen;
        const int anmeldungenVorher = inst.zugang->anmeldungen();
        state.ResumeTiming();
        warte(ablauf());
        warteAufHintergrund();
        state.PauseTiming();
        oeffnungen += inst.zugang->oeffnungen - oeffnungenVorher;
        anmeldungen += inst.zugang->anmeldungen() - anmeldungenVorher;
        ++zyklen;
        state.ResumeTiming();
    }
    state.counters["opens/cycle"] = zyklen > 0 ? double(oeffnungen) / zyklen : 0.0;
    state.counters["logins/cycle"] = zyklen > 0 ? double(anmeldungen) / zyklen : 0.0;
}

void OpenAndClose(benchmark::State& state) {
    Installation inst(true);
    for (auto _ : state) {
        ServerOeffnung o = warte(inst.zugang->openUserDB(*globals::configProxyServer));
        if (!o.verbindung) {
            state.SkipWithError("open failed");
            break;
        }
        o.verbindung->close();
    }
}

// An open that trusts the server as the system does, without a CA file of the
// installation's own: the system's whole CA bundle, as the driver reads it
// for every connection by default (here through SSL_CERT_FILE), against the
// hashed CA folder, from which only the server's issuer is read. Both hold
// the system's certificates and the test server's CA.
void OpenWithTheSystemsCaSet(benchmark::State& state) {
    Installation inst(true);
    QTemporaryDir ordner;
    QFile bundle(ordner.filePath(QStringLiteral("alle.crt")));
    QFile system(QStringLiteral("/etc/ssl/certs/ca-certificates.crt"));
    QFile eigene(ferret().caDatei());
    if (!system.open(QIODevice::ReadOnly) || !eigene.open(QIODevice::ReadOnly) ||
        !bundle.open(QIODevice::WriteOnly)) {
        state.SkipWithError("no system CA bundle");
        return;
    }
    bundle.write(system.readAll() + eigene.readAll());
    bundle.close();
    const QDir gehasht(ordner.filePath(QStringLiteral("gehasht")));
    gehasht.mkpath(QStringLiteral("."));
    for (const QFileInfo& f : QDir(QStringLiteral("/etc/ssl/certs"))
                                  .entryInfoList({QStringLiteral("*.pem")}, QDir::Files)) {
        QFile::link(f.absoluteFilePath(), gehasht.filePath(f.fileName()));
    }
    QFile::copy(ferret().caDatei(), gehasht.filePath(QStringLiteral("kelvaro-test.pem")));
    QProcess::execute(QStringLiteral("openssl"), {QStringLiteral("rehash"), gehasht.path()});
    if (state.range(0) == 0) {
        qputenv("SSL_CERT_FILE", QFile::encodeName(bundle.fileName()));
    } else {
        qputenv("SSL_CERT_DIR", QFile::encodeName(gehasht.path()));
    }
    MongoZugang zugang;
    for (auto _ : state) {
        ServerOeffnung o = warte(zugang.openUserDB(*globals::configProxyServer));
        if (!o.verbindung) {
            state.SkipWithError("open failed");
            break;
        }
        o.verbindung->close();
    }
    qunsetenv("SSL_CERT_FILE");
    qunsetenv("SSL_CERT_DIR");
}

// What a read costs once the connection stands: the part of the cycle that
// reusing one client could not save.
void LoadOnOpenConnection(benchmark::State& state) {
    Installation inst(true);
    ServerOeffnung o = warte(inst.zugang->openUserDB(*globals::configProxyServer));
    if (!o.verbindung) {
        state.SkipWithError("open failed");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(warte(o.verbindung->loadData(QStringLiteral("config"))));
    }
    o.verbindung->close();
}

BENCHMARK(QuietCycle)
    ->ArgName("server")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(OpenAndClose)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(OpenWithTheSystemsCaSet)
    ->ArgName("folder")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(LoadOnOpenConnection)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
    return benchMain(argc, argv);
}
