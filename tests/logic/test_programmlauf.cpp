// The program run: what each of the user's commands came to against the
// simulated cloud, one command at a time, the order of the start-up and the
// orderly end.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <qcoro/qcorosignal.h>
#include <qcoro/qcorotimer.h>
#include <QFile>

#include "cloudumgebung.h"
#include "cycle/programmlauf.h"
#include "state/fahrzeugsteuerung.h"
#include "store/dbservice.h"
#include "szenarioumgebung.h"

using carsim::Endpoint;
using carsim::Fault;
using Art = Befehlsgrund::Art;

void PrintTo(const Befehlsausgang& a, std::ostream* os) {
    if (a) {
        *os << "done";
    } else {
        *os << "reason " << int(a.error().art) << " status " << a.error().status;
    }
}

namespace {

// Where the simulated cloud stands when the command is given.
enum class Lage {
    angenommen,
    abgelehnt401,
    abgelehnt403,
    abgelehnt500,
    kontaktAus,
    pause,
    ohneLogin
};

struct Fall {
    Befehl befehl;
    Lage lage;
    Befehlsausgang erwartet;
};

std::string name(const testing::TestParamInfo<Fall>& info) {
    static const char* befehle[] = {"LadenSofort", "LadenStoppen", "KlimaSofort", "Aktualisieren"};
    static const char* lagen[] = {"Angenommen", "Abgelehnt401", "Abgelehnt403", "Abgelehnt500",
                                  "KontaktAus", "Pause",        "OhneLogin"};
    return std::string(befehle[int(info.param.befehl)]) + lagen[int(info.param.lage)];
}

class Befehlsausgaenge : public CloudTest, public testing::WithParamInterface<Fall> {
  protected:
    void SetUp() override {
        CloudTest::SetUp();
        // The car waits for the command: plugged in, paused, below the limit.
        globals::config->ladestartImmerAktiv = false;
    }

    // The command's own request, where a refusal is injected.
    static Endpoint ziel(Befehl b) {
        switch (b) {
            case Befehl::ladenSofort:
            case Befehl::ladenStoppen:
                return Endpoint::ChargeCommand;
            case Befehl::klimaSofort:
                return Endpoint::HvacCommand;
            default:
                return Endpoint::Battery;
        }
    }

    void richteEin(const Fall& f) {
        if (f.befehl == Befehl::ladenStoppen) {
            sim->car().startCharging();
        }
        switch (f.lage) {
            case Lage::abgelehnt401:
                sim->inject(ziel(f.befehl), Fault::refuse(401));
                break;
            case Lage::abgelehnt403:
                sim->inject(ziel(f.befehl), Fault::refuse(403));
                break;
            case Lage::abgelehnt500:
                sim->inject(ziel(f.befehl), Fault::serverError(500));
                break;
            case Lage::kontaktAus:
                globals::config->daciaKontaktMode = DaciaKontaktMode::Aus;
                break;
            case Lage::pause:
                globals::config->daciaKontaktMode = DaciaKontaktMode::Stunden;
                globals::config->daciaAbfrageAusBis = jetzt().addSecs(3 * 3600);
                break;
            case Lage::ohneLogin:
                globals::daciaAnmeldedaten->daciaPasswort = QStringLiteral("Falsch-99");
                break;
            case Lage::angenommen:
                break;
        }
        szenario::Stumm stumm;
        szenario::speichere({"config", "ladeKlimaKonfig", "daciaAnmeldedaten"});
    }

    Befehlsausgang gib(Befehl b) {
        szenario::Stumm stumm;
        switch (b) {
            case Befehl::ladenSofort:
                return warte(lauf.ladenSofort());
            case Befehl::ladenStoppen:
                return warte(lauf.ladenStoppen());
            case Befehl::klimaSofort:
                return warte(lauf.klimaSofort());
            default:
                return warte(lauf.aktualisieren());
        }
    }

    Programmlauf lauf{QStringLiteral("1.0.0"), dir.path()};
};

Befehlsausgang grund(Art art, int status = 0) {
    return unerwartet(Befehlsgrund{art, status});
}

TEST_P(Befehlsausgaenge, SagenWasWirklichGeschah) {
    const Fall& f = GetParam();
    richteEin(f);
    const int befehleVorher = sim->journal().count(ziel(f.befehl));
    EXPECT_EQ(gib(f.befehl), f.erwartet);

    // Sent exactly when the cloud was asked; with the contact off or no
    // login nothing reaches it.
    const bool gesendet = f.lage != Lage::kontaktAus && f.lage != Lage::pause &&
                          (f.lage != Lage::ohneLogin || f.befehl == Befehl::aktualisieren);
    EXPECT_EQ(sim->journal().count(ziel(f.befehl)) > befehleVorher, gesendet);
    EXPECT_FALSE(lauf.laeuft(f.befehl));
}

std::vector<Fall> faelle() {
    std::vector<Fall> v;
    for (const Befehl b : {Befehl::ladenSofort, Befehl::ladenStoppen, Befehl::klimaSofort}) {
        v.push_back({b, Lage::angenommen, Befehlsausgang{}});
        v.push_back({b, Lage::abgelehnt401, grund(Art::abgelehnt, 401)});
        v.push_back({b, Lage::abgelehnt403, grund(Art::abgelehnt, 403)});
        v.push_back({b, Lage::abgelehnt500, grund(Art::abgelehnt, 500)});
        v.push_back({b, Lage::kontaktAus, grund(Art::kontaktAus)});
        v.push_back({b, Lage::pause, grund(Art::kontaktPause)});
        v.push_back({b, Lage::ohneLogin, grund(Art::keineAnmeldung)});
    }
    // A refresh brings the car's data or tells why not; a refused query
    // carries no status of its own.
    v.push_back({Befehl::aktualisieren, Lage::angenommen, Befehlsausgang{}});
    v.push_back({Befehl::aktualisieren, Lage::abgelehnt401, grund(Art::abgelehnt)});
    v.push_back({Befehl::aktualisieren, Lage::kontaktAus, grund(Art::kontaktAus)});
    v.push_back({Befehl::aktualisieren, Lage::pause, grund(Art::kontaktPause)});
    v.push_back({Befehl::aktualisieren, Lage::ohneLogin, grund(Art::keineAnmeldung)});
    return v;
}

INSTANTIATE_TEST_SUITE_P(Alle, Befehlsausgaenge, testing::ValuesIn(faelle()), name);

class Befehle : public CloudTest {
  protected:
    void SetUp() override {
        CloudTest::SetUp();
        globals::config->ladestartImmerAktiv = false;
        szenario::Stumm stumm;
        szenario::speichere({"config", "ladeKlimaKonfig", "daciaAnmeldedaten"});
    }
    Programmlauf lauf{QStringLiteral("1.0.0"), dir.path()};
};

// Nothing for the car to do: the command says so, and a charge the car
// cannot take now is left to the cycle.
TEST_F(Befehle, OhneBefehlSagtEsWarum) {
    szenario::Stumm stumm;
    sim->car().startCharging();
    EXPECT_EQ(warte(lauf.ladenSofort()), grund(Art::nichtNoetig));
    sim->car().stopCharging();
    EXPECT_EQ(warte(lauf.ladenStoppen()), grund(Art::nichtNoetig));
    sim->car().unplug();
    EXPECT_EQ(warte(lauf.ladenSofort()), grund(Art::naechsterZyklus));
    EXPECT_EQ(sim->journal().count(Endpoint::ChargeCommand), 0);

    // With server use the evaluation is the minute cycle's.
    globals::configProxyServer->proxyBenutzen = true;
    szenario::speichere({"proxydaten"});
    EXPECT_EQ(warte(lauf.klimaSofort()), grund(Art::naechsterZyklus));
}

// A command runs once at a time: a second call while it waits for the cloud
// comes back at once as busy; another command is not held up.
TEST_F(Befehle, LaufenNieZweimalZugleich) {
    szenario::Stumm stumm;
    sim->inject(Endpoint::ChargeCommand, Fault::slow(300));
    std::vector<Befehl> gemeldet;
    QObject::connect(&lauf, &Programmlauf::befehlLaeuft, [&gemeldet](Befehl b, bool laeuft) {
        if (laeuft) {
            gemeldet.push_back(b);
        }
    });
    std::optional<Befehlsausgang> erster;
    ohneWarten([](Programmlauf& l, std::optional<Befehlsausgang>& e) -> QCoro::Task<> {
        e = co_await l.ladenSofort();
    }(lauf, erster));
    ASSERT_TRUE(laufeBisDass([this] { return sim->journal().count(Endpoint::Battery) > 0; },
                             std::chrono::seconds(30)));
    EXPECT_TRUE(lauf.laeuft(Befehl::ladenSofort));
    EXPECT_EQ(warte(lauf.ladenSofort()), grund(Art::beschaeftigt));
    EXPECT_EQ(warte(lauf.kontaktModusWaehlen(DaciaKontaktMode::An)), Befehlsausgang{});

    ASSERT_TRUE(szenario::bisRuhe(lauf));
    ASSERT_TRUE(erster);
    EXPECT_EQ(*erster, Befehlsausgang{});
    EXPECT_EQ(sim->journal().count(Endpoint::ChargeCommand), 1);
    EXPECT_EQ(gemeldet, (std::vector<Befehl>{Befehl::ladenSofort, Befehl::kontakt}));
}

// The settings among the commands: saved, and what they set is checked.
TEST_F(Befehle, Einstellungen) {
    Config& c = *globals::config;
    EXPECT_EQ(warte(lauf.ladebegrenzungWaehlen(c.ladebegrenzungB3)), Befehlsausgang{});
    EXPECT_EQ(DBservice::lies<Config>(sammlungen::ConfigDB).ladebegrenzung, c.ladebegrenzungB3);
    EXPECT_EQ(warte(lauf.ladebegrenzungWaehlen(83)), grund(Art::ungueltig));
    EXPECT_EQ(globals::config->ladebegrenzung, c.ladebegrenzungB3);

    EXPECT_EQ(warte(lauf.pauseDauerWaehlen(2)), Befehlsausgang{});
    EXPECT_EQ(warte(lauf.kontaktModusWaehlen(DaciaKontaktMode::Stunden)), Befehlsausgang{});
    const Config gespeichert = DBservice::lies<Config>(sammlungen::ConfigDB);
    EXPECT_EQ(gespeichert.daciaKontaktMode, DaciaKontaktMode::Stunden);
    EXPECT_EQ(gespeichert.daciaAbfrageAusBis, start().addSecs(2 * 3600));
}

// Holds the evaluation of the start-up or a cycle until the test lets it go.
class WartendesAuto : public Fahrzeugsteuerung {
  public:
    QObject tor;
    bool offen = true;
    std::vector<QString> schritte;

    // Once let go, the query saves the working data a little later without
    // waiting, as the program's saves run.
    QCoro::Task<> holeAutodaten() override {
        schritte.push_back(QStringLiteral("hole"));
        if (!offen) {
            co_await qCoro(&tor, &QObject::objectNameChanged);
        }
        ohneWarten([]() -> QCoro::Task<> {
            co_await QCoro::sleepFor(std::chrono::milliseconds(20));
            co_await speicherDaten(Schluessel::arbeitsdaten);
        }());
    }
    QCoro::Task<bool> auswertungLademanagement(bool) override { co_return false; }
    QCoro::Task<> auswertungKlimamanagement() override { co_return; }
    QCoro::Task<> statistikSetzen() override { co_return; }
    QCoro::Task<bool> tokenReset() override { co_return true; }
    void oeffne() {
        offen = true;
        tor.setObjectName(tor.objectName() + QLatin1Char('x'));
    }
};

class Lauf : public KelvaroTest {
  protected:
    void SetUp() override {
        KelvaroTest::SetUp();
        globals::setzeSteuerung(autoSim);
    }
    std::shared_ptr<WartendesAuto> autoSim = std::make_shared<WartendesAuto>();
};

// The records first, then the window's step, then the first evaluation, and
// only after it the scheduler: no minute starts a cycle while it runs.
TEST_F(Lauf, StartInEinerReihenfolge) {
    szenario::Stumm stumm;
    Config c = Config::create();
    c.zyklus = 7;
    DBservice::schreibe(sammlungen::ConfigDB, c);
    globals::reset();
    setzeUhr(uhr_);
    globals::setzeSteuerung(autoSim);
    autoSim->offen = false;

    Programmlauf lauf(QStringLiteral("1.2.3"), dir.path());
    int gestartet = 0;
    QObject::connect(&lauf, &Programmlauf::gestartet, [&gestartet] { ++gestartet; });
    std::optional<int> zyklusBeimFenster;
    bool fertig = false;
    ohneWarten(
        [](Programmlauf& l, std::optional<int>& z, WartendesAuto& a, bool& f) -> QCoro::Task<> {
            co_await l.starte([&z, &a]() -> QCoro::Task<> {
                // The window's step sees the loaded records and no query yet.
                z = globals::config->zyklus;
                EXPECT_TRUE(a.schritte.empty());
                co_return;
            });
            f = true;
        }(lauf, zyklusBeimFenster, *autoSim, fertig));
    EXPECT_EQ(zyklusBeimFenster, 7);
    EXPECT_EQ(autoSim->schritte, std::vector<QString>{"hole"});

    // Minutes pass while the first evaluation waits for the cloud.
    uhr().vorstellen(150);
    EXPECT_EQ(autoSim->schritte.size(), 1u) << "a cycle ran beside the first evaluation";
    EXPECT_EQ(gestartet, 0);
    autoSim->oeffne();
    ASSERT_TRUE(laufeBisDass([&fertig] { return fertig; }, std::chrono::seconds(30)));
    EXPECT_EQ(gestartet, 1);

    // From now on the minute cycle runs, at the next full minute.
    uhr().stelle(szenario::naechsteMinute(uhr().jetzt()));
    EXPECT_TRUE(szenario::bisRuhe(lauf));
    EXPECT_EQ(lauf.abgebrocheneZyklen(), 0);
    EXPECT_GE(DBservice::lies<Arbeitsdaten>(sammlungen::ArbeitsdatenDB).letztesSpeichern,
              szenario::naechsteMinute(start().addSecs(150)));
}

// The end waits for the running cycle and what it started without waiting,
// then closes the store; no minute starts a cycle after it.
TEST_F(Lauf, EndeWartetAufDenLaufendenZyklus) {
    szenario::Stumm stumm;
    // The last query long ago: the cycle queries the car.
    globals::ladeKlimaKonfig->letzteAbfrage = jetzt().addSecs(-3600);
    warte(speicherDaten(Schluessel::ladeKlimaKonfig));
    Programmlauf lauf(QStringLiteral("1.0.0"), dir.path());
    warte(lauf.starte());
    autoSim->offen = false;
    uhr().stelle(szenario::naechsteMinute(uhr().jetzt()));  // the cycle waits for the car
    ASSERT_FALSE(lauf.ruht());

    // Held here, not started without waiting: the end waits for those.
    QCoro::Task<int> ende = lauf.beende();
    EXPECT_FALSE(laufeBisDass([&ende] { return ende.isReady(); }, std::chrono::milliseconds(200)));
    EXPECT_EQ(warte(lauf.ladenSofort()), grund(Art::beschaeftigt)) << "no command while ending";
    const QDateTime minute = uhr().jetzt();
    autoSim->oeffne();
    ASSERT_TRUE(laufeBisDass([&ende] { return ende.isReady(); }, std::chrono::seconds(30)));
    EXPECT_EQ(warte(std::move(ende)), 0);
    // The cycle's last save went to the store before it was closed.
    EXPECT_EQ(DBservice::lies<Arbeitsdaten>(sammlungen::ArbeitsdatenDB).letztesSpeichern, minute);
    const size_t schritte = autoSim->schritte.size();
    uhr().vorstellen(180);
    EXPECT_EQ(autoSim->schritte.size(), schritte);
}

// What cannot be written at the end shows in the exit status.
TEST_F(Lauf, UngeschriebenesZeigtSichImEndestatus) {
    szenario::Stumm stumm;
    Programmlauf lauf(QStringLiteral("1.0.0"), dir.path());
    warte(lauf.starte());
    sqlite3* fremd = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(DBservice::dateiPfad()).constData(), &fremd),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(fremd, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    globals::config->zyklus = 9;
    warte(speicherDaten(Schluessel::config));
    EXPECT_EQ(warte(lauf.beende()), kEndeUngeschrieben);
    sqlite3_exec(fremd, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(fremd);
}

}  // namespace
