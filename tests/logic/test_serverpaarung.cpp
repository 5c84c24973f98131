// Two installations of one car share a server account: a charge programme set
// on the second is carried out by the first one's minute cycle.
#include <gtest/gtest.h>
#include <QElapsedTimer>
#include <QTimer>

#include "cloud/cloudtransport.h"
#include "cloudumgebung.h"
#include "core/async.h"
#include "cycle/sequenzen.h"
#include "ferretserver.h"
#include "server/mongodb.h"
#include "server/paarung.h"
#include "store/fahrzeugzugriff.h"
#include "store/ladedaten.h"
#include "store/speicherdaten.h"
#include "szenarioumgebung.h"

// Readable times in failure messages.
inline void PrintTo(const QDateTime& t, std::ostream* os) {
    *os << t.toString(Qt::ISODate).toStdString();
}

namespace {

class ZweiInstallationen : public CloudTest, protected FerretJeSuite {
  protected:
    static void SetUpTestSuite() {
        app();
        starteFerret();
    }
    static void TearDownTestSuite() { beendeFerret(); }
    void SetUp() override {
        CloudTest::SetUp();
        ASSERT_NE(ferret, nullptr) << startFehler;
        installiereMongoZugang({ferret->caDatei()});
    }

    static QDateTime um(int stunde, int minute) {
        return QDateTime(start().date(), QTime(stunde, minute));
    }

    // The other installation's process, in this one: its own documents
    // directory and registry; the clock and the simulated cloud stay.
    void wechsleZu(const QString& dokumente) {
        warteAufHintergrund();
        globals::reset();
        globals::appDocumentsPath = dokumente;
        setzeUhr(uhr_);
        cloud::setzeUmleitung(sim->baseUrl());
        cloud::setzeZeitlimit(2000);
        installiereMongoZugang({ferret->caDatei()});
    }

    static void warteAufHintergrund() {
        QElapsedTimer t;
        t.start();
        while (laufendeHintergrundAufgaben() > 0 && t.elapsed() < 20000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
    }

    // Minute cycles of the first installation's scheduler.
    void laufeBis(const QDateTime& bis) {
        szenario::Stumm stumm;
        EXPECT_EQ(szenario::laufeBis(uhr(), *lauf, bis), 0);
    }
    void TearDown() override {
        lauf.reset();
        CloudTest::TearDown();
    }

    std::vector<std::pair<QDateTime, bool>> ladebefehle() const {
        std::vector<std::pair<QDateTime, bool>> l;
        for (const auto& e : sim->journal().of(carsim::Endpoint::ChargeCommand)) {
            l.emplace_back(e.time, e.body.contains("\"resume\""));
        }
        return l;
    }

    std::unique_ptr<Programmlauf> lauf;
};

TEST_F(ZweiInstallationen, ProgrammeSetOnOneIsCarriedOutByTheOther) {
    const ConfigProxyServer konto =
        ferret->legeKontoAn(QStringLiteral("familienauto"), QStringLiteral("Kv-Geheim-auto"));
    ASSERT_EQ(warte(mongoZugang()->createCollections(konto)), QStringLiteral("ok"));

    // The first installation runs beside the car, charging only by programme.
    const QString erste = dir.path();
    globals::config->ladestartImmerAktiv = false;
    globals::configProxyServer.set(konto);
    {
        szenario::Stumm stumm;
        szenario::speichere({"proxydaten", "config", "ladeKlimaKonfig", "daciaAnmeldedaten"});
        lauf = szenario::starteProgramm(QStringLiteral("1.0.0"), erste);
    }
    laufeBis(um(12, 10));
    ASSERT_TRUE(ladebefehle().empty());

    // The second one pairs with the account and sets a programme.
    QTemporaryDir zweite;
    wechsleZu(zweite.path());
    globals::configProxyServer.set(konto);
    warte(copyMongoLokal());
    ASSERT_FALSE(globals::config->ladestartImmerAktiv);
    globals::ladeKlimaKonfig->ladeProgrammArt = LadeProgrammArt::Beginnen_am;
    globals::ladeKlimaKonfig->ladenDatumZeit = um(12, 30);
    warte(speicherDaten(Schluessel::ladeKlimaKonfig));

    // The first one's cycle takes the programme from the server and starts the
    // charge. Its registry still holds its server settings from the last cycle.
    wechsleZu(erste);
    warte(ladeDaten(Schluessel::proxydaten));
    laufeBis(um(12, 40));
    const auto befehle = ladebefehle();
    ASSERT_FALSE(befehle.empty());
    EXPECT_TRUE(befehle.front().second);
    EXPECT_EQ(befehle.front().first, um(12, 30)) << "in the programme's own minute";
    EXPECT_TRUE(sim->car().report().charging);
}

// Only the holder of the lease on the server talks to the car. The other
// installation's cycles send nothing; when the holder stops, the other one
// takes over at its first cycle after the lease ran out and keeps the limit,
// and each command goes out once.
TEST_F(ZweiInstallationen, OnlyTheLeaseHolderTalksToTheCar) {
    const ConfigProxyServer konto =
        ferret->legeKontoAn(QStringLiteral("pachtwagen"), QStringLiteral("Kv-Geheim-pacht"));
    ASSERT_EQ(warte(mongoZugang()->createCollections(konto)), QStringLiteral("ok"));
    const QString erste = dir.path();
    globals::config->ladestartImmerAktiv = false;
    globals::config->zyklus = 1;  // a query in every other minute: the takeover shows at once
    globals::configProxyServer.set(konto);
    globals::ladeKlimaKonfig->letzteAbfrage = jetzt().addSecs(-3600);
    {
        szenario::Stumm stumm;
        szenario::speichere({"proxydaten", "config", "ladeKlimaKonfig", "daciaAnmeldedaten"});
    }
    QTemporaryDir zweite;
    const auto zyklusAuf = [&](const QString& dokumente) {
        szenario::Stumm stumm;
        wechsleZu(dokumente);
        warte(ladeDaten(Schluessel::lokaleDaten));
        warte(ladeDaten(Schluessel::proxydaten));
        warte(ablauf());
        warteAufHintergrund();
    };
    const auto anfragen = [&] { return sim->journal().sequence().size(); };

    zyklusAuf(erste);
    ASSERT_EQ(sim->journal().of(carsim::Endpoint::Battery).size(), 1u) << "the first one holds";

    // The second one pairs; while the first one renews, it sends nothing.
    wechsleZu(zweite.path());
    globals::configProxyServer.set(konto);
    warte(copyMongoLokal());
    DBservice::schreibe(sammlungen::LokaleDatenDB, *globals::lokaleDaten);
    for (int minute = 1; minute <= 3; ++minute) {
        uhr().vorstellen(60);
        const size_t vorher = anfragen();
        zyklusAuf(zweite.path());
        EXPECT_EQ(anfragen(), vorher) << "minute " << minute;
        zyklusAuf(erste);
    }

    // The first one stops; the car charges past the limit. The second one
    // waits for the lease to run out, then takes over and pauses the charge.
    sim->car().setLevel(85);
    sim->car().startCharging();
    const QDateTime letzteVerlaengerung = jetzt();
    QDateTime uebernommen;
    for (int minute = 1; minute <= 6 && !uebernommen.isValid(); ++minute) {
        uhr().vorstellen(60);
        const size_t vorher = anfragen();
        const QDateTime beginn = jetzt();
        zyklusAuf(zweite.path());
        if (anfragen() > vorher) {
            uebernommen = beginn;
        }
    }
    ASSERT_TRUE(uebernommen.isValid());
    EXPECT_GT(uebernommen, letzteVerlaengerung.addSecs(kPachtSekunden));
    EXPECT_LE(uebernommen, letzteVerlaengerung.addSecs(kPachtSekunden + 60));
    const auto befehle = ladebefehle();
    ASSERT_EQ(befehle.size(), 1u);
    EXPECT_FALSE(befehle.front().second) << "the pause";

    // Back again, the first one finds the lease taken and sends nothing.
    uhr().vorstellen(60);
    size_t vorher = anfragen();
    zyklusAuf(erste);
    EXPECT_EQ(anfragen(), vorher);

    // The second one ends in order and lets the lease go: the first one takes
    // over at its next cycle, without waiting for the lease to run out.
    wechsleZu(zweite.path());
    warte(ladeDaten(Schluessel::lokaleDaten));
    warte(ladeDaten(Schluessel::proxydaten));
    warte(gibAutoFrei());
    uhr().vorstellen(60);
    vorher = anfragen();
    zyklusAuf(erste);
    EXPECT_GT(anfragen(), vorher);
}

// A holder whose computer sleeps in the middle of a cycle (here: after the
// battery query) wakes after its lease ran out; the other installation may
// be in charge by then, so what it decided before goes out no more. Its next
// cycle renews the lease and acts on fresh data.
TEST_F(ZweiInstallationen, AHolderThatSleptPastItsLeaseSendsNothingOfThatCycle) {
    const ConfigProxyServer konto =
        ferret->legeKontoAn(QStringLiteral("schlafwagen"), QStringLiteral("Kv-Geheim-schlaf"));
    ASSERT_EQ(warte(mongoZugang()->createCollections(konto)), QStringLiteral("ok"));
    globals::configProxyServer.set(konto);
    globals::config->ladebegrenzung = 80;
    globals::ladeKlimaKonfig->letzteAbfrage = jetzt().addSecs(-3600);
    {
        szenario::Stumm stumm;
        szenario::speichere({"proxydaten", "config", "ladeKlimaKonfig", "daciaAnmeldedaten"});
    }
    sim->car().plugIn();
    sim->car().setLevel(85);
    sim->car().startCharging();
    bool geschlafen = false;
    sim->onRequest = [&](const carsim::JournalEntry& e) {
        if (e.endpoint == carsim::Endpoint::Battery && !geschlafen) {
            geschlafen = true;
            uhr().vorstellen(kPachtSekunden + 20);
        }
    };
    // The cycle ends at its first request after the sleep, as at a passed
    // deadline; the minute clock logs why.
    QString ende;
    try {
        warte(ablauf());
    } catch (const std::exception& e) {
        ende = QString::fromUtf8(e.what());
    }
    warteAufHintergrund();
    ASSERT_TRUE(geschlafen);
    EXPECT_EQ(ende, "Cloud: die Frist dieses Durchlaufs ist abgelaufen");
    EXPECT_TRUE(ladebefehle().empty()) << "the pause decided before the sleep";

    uhr().vorstellen(60);
    warte(ablauf());
    warteAufHintergrund();
    const auto befehle = ladebefehle();
    ASSERT_EQ(befehle.size(), 1u);
    EXPECT_FALSE(befehle.front().second) << "the pause, now on fresh data";
}

// The overwrite of a stale copy: the cycle of one installation loads its
// records, waits on a slow battery query and saves; a programme that the
// other installation saved in the meantime must stay on the server and reach
// this one at its next load.
TEST_F(ZweiInstallationen, ProgrammeSavedDuringTheOthersCycleSurvives) {
    const ConfigProxyServer konto =
        ferret->legeKontoAn(QStringLiteral("zweitwagen"), QStringLiteral("Kv-Geheim-zweit"));
    ASSERT_EQ(warte(mongoZugang()->createCollections(konto)), QStringLiteral("ok"));
    globals::config->ladestartImmerAktiv = false;
    globals::configProxyServer.set(konto);
    globals::ladeKlimaKonfig->letzteAbfrage = jetzt().addSecs(-3600);
    {
        szenario::Stumm stumm;
        szenario::speichere({"proxydaten", "config", "ladeKlimaKonfig", "daciaAnmeldedaten"});
    }

    // The other installation, while the query waits six seconds (the cloud
    // deadline raised for it): it loads the document and saves the programme
    // it set, through a connection of its own. The cycle has loaded its copy
    // before it queries; its save comes after.
    cloud::setzeZeitlimit(10000);
    const QDateTime programmZeit = um(23, 30);
    bool gespeichert = false;
    auto andere = [&]() -> QCoro::Task<> {
        MongoOeffnung o = co_await mongoZugang()->openDB(
            konto.dbAdresse, konto.dbPort, konto.dbUserName, konto.dbPasswort, konto.dbUserName);
        const std::optional<Json> geladen =
            co_await o.verbindung->loadData(QStringLiteral("ladeKlimaKonfig"));
        LadeKlimaKonfig k = LadeKlimaKonfig::fromJson(geladen.value_or(Json::object()));
        k.ladeProgrammArt = LadeProgrammArt::Beginnen_am;
        k.ladenDatumZeit = programmZeit;
        QCoro::Task<bool> speichern =
            o.verbindung->saveAenderungen(QStringLiteral("ladeKlimaKonfig"), k.toJson(), geladen);
        gespeichert = co_await std::move(speichern);
        o.verbindung->close();
    };
    sim->inject(carsim::Endpoint::Battery, carsim::Fault::slow(6000));
    sim->onRequest = [&](const carsim::JournalEntry& e) {
        if (e.endpoint == carsim::Endpoint::Battery) {
            ohneWarten(andere());
        }
    };
    warte(ablauf());
    warteAufHintergrund();
    ASSERT_TRUE(gespeichert);
    ASSERT_EQ(sim->journal().of(carsim::Endpoint::Battery).size(), 1u) << "the cycle queried";

    // On the server: the programme, and the cycle's own query time beside it.
    MongoOeffnung o = warte(mongoZugang()->openDB(konto.dbAdresse, konto.dbPort, konto.dbUserName,
                                                  konto.dbPasswort, konto.dbUserName));
    ASSERT_TRUE(o.verbindung);
    const std::optional<Json> server =
        warte(o.verbindung->loadData(QStringLiteral("ladeKlimaKonfig")));
    o.verbindung->close();
    ASSERT_TRUE(server);
    const LadeKlimaKonfig aufServer = LadeKlimaKonfig::fromJson(*server);
    EXPECT_EQ(aufServer.ladeProgrammArt, LadeProgrammArt::Beginnen_am);
    EXPECT_EQ(aufServer.ladenDatumZeit, programmZeit);
    EXPECT_GT(aufServer.letzteAbfrage, jetzt().addSecs(-120));

    // Here at the next load, and in the local copy.
    warte(ladeDaten(Schluessel::ladeKlimaKonfig));
    EXPECT_EQ(globals::ladeKlimaKonfig->ladeProgrammArt, LadeProgrammArt::Beginnen_am);
    EXPECT_EQ(DBservice::lies<LadeKlimaKonfig>(sammlungen::LadeKlimaKonfigDB).ladenDatumZeit,
              programmZeit);
}

}  // namespace
