// Two installations of one car as two service processes on one server
// account: only the holder of the lease talks to the car, a command given on
// the other reaches the car through the server, and when the holder dies the
// other takes over and keeps the limit.
#include <gtest/gtest.h>
#include <signal.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <iostream>
#include <optional>
#include <utility>
#include <vector>

#include "carsim.h"
#include "core/laufzeit.h"
#include "ferretserver.h"
#include "heim/mqtteinstellungen.h"
#include "mosquittoserver.h"
#include "prozessumgebung.h"
#include "records/config.h"
#include "records/configproxyserver.h"
#include "records/ladeklimakonfig.h"
#include "server/mongodb.h"
#include "server/paarung.h"
#include "state/globals.h"
#include "store/dbservice.h"
#include "store/fahrzeugzugriff.h"
#include "store/schluessel.h"
#include "store/serverspeicher.h"
#include "store/speicherdaten.h"

// Readable times in failure messages.
inline void PrintTo(const QDateTime& t, std::ostream* os) {
    *os << t.toString(Qt::ISODate).toStdString();
}

namespace {

using carsim::Endpoint;

// A program minute is one second: both services open the server several
// times in every cycle, and a busy machine must keep up with the two of them.
constexpr double paarZeitraffer = 60;

// The lines a service writes for its minute cycle: the one that leaves the
// car to the other installation, and the end of one that talks to it.
const QString nichtHalter = QStringLiteral("Fahrzeug über die andere Installation");
const QString halter = QStringLiteral("nach der Schleife");

// One installation: its home (documents and runtime folder of its own), its
// process, and the lines of its standard output stamped with program time as
// they came.
struct Installation {
    QString heim;
    QString dokumente;
    QString laufzeit;
    QProcess* prozess = nullptr;
    std::vector<std::pair<QDateTime, QString>> zeilen;
    QByteArray rest;

    void lies() {
        rest += prozess->readAllStandardOutput();
        for (qsizetype ende = rest.indexOf('\n'); ende >= 0; ende = rest.indexOf('\n')) {
            zeilen.emplace_back(jetzt(), QString::fromUtf8(rest.left(ende)));
            rest.remove(0, ende + 1);
        }
    }
    // When a line with `text` came: the first one at or after `ab`, or the
    // last one before `bis`.
    std::optional<QDateTime> erste(const QString& text, const QDateTime& ab) const {
        for (const auto& [wann, zeile] : zeilen) {
            if (wann >= ab && zeile.contains(text)) {
                return wann;
            }
        }
        return std::nullopt;
    }
    std::optional<QDateTime> letzte(const QString& text, const QDateTime& bis) const {
        std::optional<QDateTime> r;
        for (const auto& [wann, zeile] : zeilen) {
            if (wann < bis && zeile.contains(text)) {
                r = wann;
            }
        }
        return r;
    }
};

QDateTime minuteVon(const QDateTime& t) {
    return QDateTime(t.date(), QTime(t.time().hour(), t.time().minute()));
}

class ZweiDienste : public Dienst, protected FerretJeSuite {
  protected:
    static void SetUpTestSuite() {
        app();
        starteFerret();
        try {
            broker = new MosquittoServer;
        } catch (const std::exception& e) {
            brokerFehler = e.what();
        }
    }
    static void TearDownTestSuite() {
        beendeFerret();
        delete broker;
        broker = nullptr;
    }
    void SetUp() override {
        Dienst::SetUp();
        ASSERT_NE(ferret, nullptr) << startFehler;
        ASSERT_NE(broker, nullptr) << brokerFehler;
        erste.heim = dir.path();
        erste.dokumente = dokumente;
        erste.laufzeit = laufzeit;
        zweite.heim = QDir(dir.path()).filePath(QStringLiteral("zweite"));
        zweite.dokumente = QDir(zweite.heim).filePath(QStringLiteral("Documents"));
        zweite.laufzeit = QDir(zweite.heim).filePath(QStringLiteral("laufzeit"));
        ASSERT_TRUE(QDir().mkpath(zweite.dokumente));
        ASSERT_TRUE(QDir().mkpath(zweite.laufzeit));
        QFile::setPermissions(zweite.laufzeit, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                   QFileDevice::ExeOwner);
    }

    // A failure shows what each service said last.
    void TearDown() override {
        if (HasFailure()) {
            for (const Installation* i : {&erste, &zweite}) {
                std::cerr << (i == &erste ? "first" : "second") << " service:\n";
                const size_t ab = i->zeilen.size() > 40 ? i->zeilen.size() - 40 : 0;
                for (size_t n = ab; n < i->zeilen.size(); ++n) {
                    std::cerr << i->zeilen[n].first.toString(Qt::ISODate).toStdString() << " "
                              << i->zeilen[n].second.toStdString() << "\n";
                }
            }
        }
        Dienst::TearDown();
    }

    // This process works on the store of `i` from now on.
    void wechsleZu(const Installation& i) {
        DBservice::schliessen();
        const std::shared_ptr<Clock> zeit = ::laufzeit().uhr;  // the time lapse stays
        globals::reset();
        setzeUhr(zeit);
        globals::appDocumentsPath = i.dokumente;
        installiereMongoZugang({ferret->caDatei()});
    }

    // The service of `i`, with its own home.
    void starteDienst(Installation& i) {
        DBservice::schliessen();  // what the test wrote is on disk
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment env = umgebung();
        env.insert(QStringLiteral("HOME"), i.heim);
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), i.laufzeit);
        p->setProcessEnvironment(env);
        i.prozess = p.get();
        i.rest.clear();
        QObject::connect(p.get(), &QProcess::readyReadStandardOutput, [&i] { i.lies(); });
        p->start(QStringLiteral(KELVARO_PRUEFLING_OHNE_FENSTER), {QStringLiteral("--headless")});
        EXPECT_TRUE(p->waitForStarted(10000));
        prozesse.push_back(std::move(p));
    }

    // The simulator's journal for a failure message: program seconds since
    // `t0`, endpoint, status, and a command's action.
    std::string journal(const QDateTime& t0) const {
        std::string r;
        for (const auto& e : sim->journal().all()) {
            r += "\n+" + std::to_string(t0.secsTo(e.time)) + " s " +
                 carsim::endpointName(e.endpoint).toStdString() + " " + std::to_string(e.status);
            if (e.endpoint == Endpoint::ChargeCommand || e.endpoint == Endpoint::HvacCommand) {
                r += " " + e.body.toStdString();
            }
        }
        return r;
    }

    // Runs the event loop until program time `t`.
    static bool bis(const QDateTime& t, int ms = 60000) {
        return warteBis([&t] { return jetzt() >= t; }, ms);
    }

    static inline MosquittoServer* broker = nullptr;
    static inline std::string brokerFehler;
    Installation erste;
    Installation zweite;
};

// One program hour: the first service holds the lease and carries out a
// climate start pressed on the second one (over MQTT) and a charge programme,
// and takes the limit chosen there; killed while the car charges, the second
// one takes over within the lease and its cycle and pauses the charge at the
// limit. Every command goes out once, and neither logs in while the other
// holds the lease (the cloud keeps only the newest token, so a second login
// would show as a refusal). Back again, the first one leaves the car to the
// second until that one ends in order and lets the lease go.
TEST_F(ZweiDienste, TheOtherTakesOverWhenTheHolderDies) {
    QElapsedTimer laufzeitReal;
    laufzeitReal.start();
    // Set up on the fixture's standing clock; program time runs from the
    // first service's start on.
    simulatorStarten();
    ASSERT_FALSE(sim->settings().keepOlderTokens);
    auto& car = sim->car();
    car.settings().chargeRatePerMinute = 0.5;
    car.settings().commandDelaySeconds = 30;
    car.setLevel(50);
    car.plugIn();
    const QDateTime ladestart = minuteVon(jetzt()).addSecs(6 * 60);

    // The shared account; the services trust the server's CA through their
    // connection string.
    installiereMongoZugang({ferret->caDatei()});
    ConfigProxyServer konto =
        ferret->legeKontoAn(QStringLiteral("paarwagen"), QStringLiteral("Kv-Geheim-paar"));
    konto.verbindungsString = ferret->verbindungsString();
    ASSERT_EQ(warte(mongoZugang()->createCollections(konto)), QStringLiteral("ok"));

    // The first installation: server use on, the default limit (80), and a
    // programme that starts the charge; saved as its server screen saves them.
    globals::configProxyServer.set(konto);
    globals::config->ladestartImmerAktiv = false;
    LadeKlimaKonfig& k = *globals::ladeKlimaKonfig;
    k.ladeProgrammArt = LadeProgrammArt::Beginnen_am;
    k.ladenDatumZeit = ladestart;
    k.letzteAbfrage = jetzt().addSecs(-3600);  // it has run before: its first cycle asks the car
    {
        const ServerSitzung sitzung;
        for (const Schluessel key :
             {Schluessel::proxydaten, Schluessel::arbeitsdaten, Schluessel::daciaAnmeldedaten,
              Schluessel::config, Schluessel::ladeKlimaKonfig, Schluessel::extern_}) {
            warte(speicherDaten(key));
        }
    }

    // The second one pairs with the account and has its home-automation link.
    wechsleZu(zweite);
    globals::configProxyServer.set(konto);
    warte(copyMongoLokal());
    ASSERT_EQ(globals::ladeKlimaKonfig->ladenDatumZeit, ladestart) << "paired";
    MqttEinstellungen mqtt;
    mqtt.an = true;
    mqtt.host = QStringLiteral("127.0.0.1");
    mqtt.port = broker->port();
    mqtt.tls = true;
    mqtt.caDatei = broker->caDatei();
    mqtt.benutzer = MosquittoServer::benutzer();
    mqtt.passwort = MosquittoServer::passwort();
    ASSERT_TRUE(mqtt.speichere(zweite.dokumente));

    // The first one starts and takes the lease with its first cycle.
    zeitrafferStarten(paarZeitraffer, jetzt());
    const QDateTime t0 = jetzt();
    starteDienst(erste);
    ASSERT_TRUE(warteBis([&] { return sim->journal().count(Endpoint::Battery) > 0; }, 30000))
        << erste.prozess->readAllStandardError().toStdString();
    MosquittoServer::Mitleser mit(*broker, QStringLiteral("kelvaro/#"));
    starteDienst(zweite);
    ASSERT_FALSE(mit.warteAuf(QStringLiteral("kelvaro/status"), "online", 30000).isEmpty())
        << zweite.prozess->readAllStandardError().toStdString();
    ASSERT_TRUE(bis(jetzt().addSecs(60)));  // its commands are subscribed by now

    // Climate now, pressed on the second one: saved to the server, sent by
    // the first one's next cycle.
    ASSERT_TRUE(broker->sende(QStringLiteral("kelvaro/command/climate_now"), "PRESS"));
    const QByteArray antwort = mit.warteAuf(QStringLiteral("kelvaro/result"), "climate_now");
    EXPECT_TRUE(antwort.contains("next_cycle")) << antwort.toStdString();
    ASSERT_TRUE(warteBis([&] { return sim->journal().count(Endpoint::HvacCommand) > 0; }))
        << "climate start";
    // The limit, chosen on the second one: saved to the server, where the
    // first one's cycle takes it from.
    ASSERT_TRUE(broker->sende(QStringLiteral("kelvaro/command/charge_limit"), "60"));
    const QByteArray grenze = mit.warteAuf(QStringLiteral("kelvaro/result"), "charge_limit");
    EXPECT_TRUE(grenze.contains("accepted")) << grenze.toStdString();

    // The programme starts the charge; mid-way the first one dies.
    ASSERT_TRUE(warteBis([&] { return car.report().charging; }, 30000)) << "programme";
    ASSERT_TRUE(warteBis([&] { return car.report().level >= 54; }, 30000)) << journal(t0);
    const size_t vorDemEnde = sim->journal().all().size();
    const int anmeldungenDavor = sim->journal().count(Endpoint::Login);
    ASSERT_EQ(::kill(pid_t(erste.prozess->processId()), SIGKILL), 0);
    const QDateTime getoetet = jetzt();
    ASSERT_TRUE(beendet(*erste.prozess));
    const QString ersteFehler = QString::fromUtf8(erste.prozess->readAllStandardError());
    wechsleZu(erste);
    EXPECT_EQ(DBservice::lies<Config>(sammlungen::ConfigDB).ladebegrenzung, 60)
        << "the first one's cycles took the limit from the server";

    // The second one takes over and pauses the charge at the limit.
    ASSERT_TRUE(warteBis([&] { return car.report().level >= 60 && !car.report().charging; }, 60000))
        << "level " << car.report().level;
    const int anmeldungenBisDahin = sim->journal().count(Endpoint::Login);

    // The first one comes back and leaves the car to the second one.
    const QDateTime wieder = jetzt();
    starteDienst(erste);
    ASSERT_TRUE(bis(t0.addSecs(3600)));
    ASSERT_EQ(erste.prozess->state(), QProcess::Running);
    ASSERT_EQ(zweite.prozess->state(), QProcess::Running);
    EXPECT_FALSE(erste.erste(halter, wieder)) << "holder beside the second one";
    EXPECT_TRUE(erste.erste(nichtHalter, wieder));
    EXPECT_EQ(sim->journal().count(Endpoint::Login), anmeldungenBisDahin)
        << "a login of the first one";

    // The holder ends in order and lets the lease go: the first one takes
    // over at its next cycle, without waiting for the lease to run out; then
    // it ends too. Both with status 0.
    const auto endet = [&](Installation& i) {
        ::kill(pid_t(i.prozess->processId()), SIGTERM);
        ASSERT_TRUE(beendet(*i.prozess));
        EXPECT_EQ(i.prozess->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(i.prozess->exitCode(), 0) << i.prozess->readAllStandardError().toStdString();
    };
    const size_t imLauf = sim->journal().all().size();
    endet(zweite);
    const QDateTime freigegeben = jetzt();
    ASSERT_TRUE(warteBis([&] { return erste.erste(halter, freigegeben).has_value(); }, 10000));
    EXPECT_LE(*erste.erste(halter, freigegeben), minuteVon(freigegeben).addSecs(120));
    endet(erste);
    const QString zweiteFehler = QString::fromUtf8(zweite.prozess->readAllStandardError());

    // The limit held.
    const auto stand = car.report();
    EXPECT_FALSE(stand.charging);
    EXPECT_GE(stand.batteryLevel, 60);
    EXPECT_LE(stand.batteryLevel, 62);
    EXPECT_TRUE(zweiteFehler.contains(QStringLiteral("charge limit reached, charging stopped")))
        << zweiteFehler.toStdString();

    // Each decision once: the programme's resume by the first one, the pause
    // at the limit by the second, one climate start; nothing refused.
    const auto& alle = sim->journal().all();
    std::vector<std::pair<QDateTime, QByteArray>> laden;
    std::vector<QDateTime> klima;
    for (size_t i = 0; i < alle.size(); ++i) {
        const auto& e = alle[i];
        EXPECT_TRUE(i >= imLauf || e.status == 200)
            << carsim::endpointName(e.endpoint).toStdString() << " at +" << t0.secsTo(e.time)
            << " s: " << e.status;
        if (e.endpoint == Endpoint::ChargeCommand) {
            laden.emplace_back(e.time, e.body.contains("\"resume\"") ? "resume" : "pause");
            EXPECT_EQ(i < vorDemEnde, laden.size() == 1)
                << "resume by the first, pause by the second";
        } else if (e.endpoint == Endpoint::HvacCommand) {
            klima.push_back(e.time);
            EXPECT_LT(i, vorDemEnde);
        }
    }
    ASSERT_EQ(laden.size(), 2u);
    EXPECT_EQ(laden[0].second, "resume");
    // In the programme's cycle; on a busy machine that cycle may run into the
    // next minute.
    EXPECT_GE(laden[0].first, ladestart);
    EXPECT_LE(laden[0].first, ladestart.addSecs(120));
    EXPECT_EQ(laden[1].second, "pause");
    EXPECT_EQ(klima.size(), 1u);

    // No token fight: one login while the first one held the lease, one by
    // the second after it took over.
    EXPECT_EQ(anmeldungenDavor, 1);
    EXPECT_EQ(anmeldungenBisDahin, 2);
    // After the release the first one talks to the car again: the session it
    // kept from before the kill went stale with the second one's login, so
    // it may take one refusal and one login of its own.
    int anmeldungenDanach = 0;
    int abgewiesenDanach = 0;
    for (size_t i = imLauf; i < alle.size(); ++i) {
        anmeldungenDanach += alle[i].endpoint == Endpoint::Login ? 1 : 0;
        abgewiesenDanach += alle[i].status != 200 ? 1 : 0;
    }
    EXPECT_LE(anmeldungenDanach, 1);
    EXPECT_LE(abgewiesenDanach, 1) << journal(t0);

    // The second one sent nothing while the first one lived. It took over
    // once the lease had run out that the first one renewed last, in the
    // cycle that printed its last line before the kill, less than a minute
    // before that line; and at the latest in its first cycle after the lease
    // ran out, given a minute for that cycle itself.
    EXPECT_FALSE(zweite.letzte(halter, getoetet)) << "holder before the first one died";
    const auto letzteVerlaengerung = erste.letzte(halter, getoetet);
    const auto uebernommen = zweite.erste(halter, getoetet);
    ASSERT_TRUE(letzteVerlaengerung && uebernommen)
        << ersteFehler.toStdString() << zweiteFehler.toStdString();
    EXPECT_GE(*uebernommen, letzteVerlaengerung->addSecs(kPachtSekunden - 60));
    EXPECT_LE(*uebernommen, getoetet.addSecs(kPachtSekunden + 60 + 60));
    ASSERT_GT(alle.size(), vorDemEnde) << "the second one talks to the car";
    const QDateTime ersterKontakt = alle[vorDemEnde].time;

    std::cout << "[ paar ] killed at +" << t0.secsTo(getoetet)
              << " s; after the kill: the other's first cycle as holder done +"
              << getoetet.secsTo(*uebernommen) << " s, its first car request +"
              << getoetet.secsTo(ersterKontakt) << " s; commands:";
    for (const auto& [wann, art] : laden) {
        std::cout << " charge " << art.constData() << " +" << t0.secsTo(wann) << " s";
    }
    for (const QDateTime& wann : klima) {
        std::cout << " climate +" << t0.secsTo(wann) << " s";
    }
    std::cout << "; logins " << anmeldungenBisDahin << " in the hour, " << anmeldungenDanach
              << " after the release (" << abgewiesenDanach << " refused); real "
              << laufzeitReal.elapsed() << " ms\n";
}

}  // namespace
