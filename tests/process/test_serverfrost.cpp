// The service with server use on while the server freezes (its process
// stopped: connections are taken, nothing answers): the cycles keep their
// pace, query the car and keep the limit on their own, take the server up
// again once it answers, and an end on a signal does not wait for it.
#include <gtest/gtest.h>
#include <signal.h>

#include <QElapsedTimer>
#include <QProcess>
#include <algorithm>
#include <memory>
#include <stdexcept>
#include <vector>

#include "carsim.h"
#include "core/clock.h"
#include "ferretserver.h"
#include "prozessumgebung.h"
#include "records/config.h"
#include "records/configproxyserver.h"
#include "records/ladeklimakonfig.h"
#include "server/mongodb.h"
#include "state/globals.h"
#include "store/dbservice.h"
#include "warte.h"

using carsim::Endpoint;

namespace {

// The server's time-outs are real seconds, the program's own waits program
// time. A real clock would stretch every cycle that sent a command by its
// 30-second follow-up and leave two or three cycles for the whole freeze; at
// twenty times real time a minute is three real seconds and the follow-up
// one and a half, so the freeze spans about fifty cycles. A cycle that waits
// for the server then runs past its minute and the next one starts as it
// ends (missed minutes are made up at once): the time between two cycle ends
// is the later cycle's duration, and at most one minute more when the later
// cycle waited for its minute.
constexpr double faktor = 20;
constexpr int frostMs = 150000;
constexpr qint64 zyklusGrenzeMs = 10000;

class ServerFrost : public Dienst {
  protected:
    void SetUp() override {
        Dienst::SetUp();
        try {
            ferret = std::make_unique<FerretServer>();
        } catch (const std::exception& e) {
            FAIL() << e.what();
        }
        wanduhr.start();
    }
    void TearDown() override {
        if (ferret) {
            ferret->friere(false);
        }
        Dienst::TearDown();
        ferret.reset();
    }

    // The service, its cycle ends stamped in real time as the lines arrive.
    void starteDienst() {
        dienst =
            &starte(QStringLiteral(KELVARO_PRUEFLING_OHNE_FENSTER), {QStringLiteral("--headless")});
        QObject::connect(dienst, &QProcess::readyReadStandardOutput, [this] {
            while (dienst->canReadLine()) {
                const QByteArray zeile = dienst->readLine();
                ausgabe += QString::fromUtf8(zeile);
                if (zeile.contains(" nach der Schleife")) {
                    zyklusEnden.push_back(wanduhr.elapsed());
                }
            }
        });
        QObject::connect(dienst, &QProcess::readyReadStandardError, [this] {
            fehlerAusgabe += QString::fromUtf8(dienst->readAllStandardError());
        });
    }

    // The query time of the record on the server, as the service saved it
    // there; invalid when the server has none or does not answer.
    QDateTime letzteAbfrageAufServer() {
        MongoZugang zugang(MongoEinstellungen{ferret->caDatei()});
        MongoOeffnung o = warte(zugang.openDB(konto.dbAdresse, konto.dbPort, konto.dbUserName,
                                              konto.dbPasswort, konto.dbUserName));
        if (!o.verbindung) {
            return {};
        }
        const std::optional<Json> d =
            warte(o.verbindung->loadData(QStringLiteral("ladeKlimaKonfig")));
        o.verbindung->close();
        return d ? LadeKlimaKonfig::fromJson(*d).letzteAbfrage : QDateTime();
    }

    // Runs the event loop for `ms` real milliseconds, or until the service ends.
    void laufe(int ms) {
        warteBis([this] { return dienst->state() == QProcess::NotRunning; }, ms);
    }

    std::unique_ptr<FerretServer> ferret;
    ConfigProxyServer konto;
    QElapsedTimer wanduhr;
    QProcess* dienst = nullptr;
    std::vector<qint64> zyklusEnden;   // real ms
    std::vector<qint64> autoAbfragen;  // battery queries, real ms
    QString ausgabe, fehlerAusgabe;
};

TEST_F(ServerFrost, FrozenServerNeverStallsTheCycles) {
    zeitrafferStarten(faktor);
    simulatorStarten();
    sim->onRequest = [this](const carsim::JournalEntry& e) {
        if (e.endpoint == Endpoint::Battery) {
            autoAbfragen.push_back(wanduhr.elapsed());
        }
    };
    auto& car = sim->car();
    car.setLevel(50);
    car.plugIn();
    car.startCharging();
    car.settings().chargeRatePerMinute = 0.2;
    Config& c = *globals::config;
    c.zyklus = 0;  // the car is due in every cycle
    c.ladebegrenzungB1 = 60;
    c.ladebegrenzung = 60;
    DBservice::schreibe(sammlungen::ConfigDB, c);
    konto = ferret->legeKontoAn(QStringLiteral("frostwagen"), QStringLiteral("Kv-Geheim-frost"));
    // The service trusts the server's throw-away CA through its own connection string.
    ConfigProxyServer eigenes = konto;
    eigenes.verbindungsString = ferret->verbindungsString();
    DBservice::schreibe(sammlungen::ConfigServerDB, eigenes);

    starteDienst();
    ASSERT_TRUE(warteBis([this] { return zyklusEnden.size() >= 3; }, 60000))
        << fehlerAusgabe.toStdString();
    ASSERT_TRUE(letzteAbfrageAufServer().isValid()) << "the cycles use the server";

    // Frozen while the car charges from 56 % towards the limit of 60 %: twenty
    // program minutes, about a minute of the freeze.
    car.setLevel(56);
    ferret->friere(true);
    const QDateTime frostZeit = jetzt();
    const qint64 frostBeginn = wanduhr.elapsed();
    laufe(frostMs);
    ASSERT_EQ(dienst->state(), QProcess::Running) << fehlerAusgabe.toStdString();
    const qint64 frostEnde = wanduhr.elapsed();
    const QDateTime aufgetaut = jetzt();
    const auto stand = car.report();

    // Once the server answers again, the cycles save there again.
    ferret->friere(false);
    QDateTime aufServer;
    for (int versuch = 0; versuch < 40 && !(aufServer > aufgetaut); ++versuch) {
        laufe(500);
        aufServer = letzteAbfrageAufServer();
    }
    EXPECT_GT(aufServer, aufgetaut) << fehlerAusgabe.toStdString();
    ASSERT_TRUE(warteBis([&] { return zyklusEnden.back() > frostEnde; }, 10000));

    // Every cycle that ran in the freeze, measured from the end of the one
    // before: within the bound, and it queried the car. The last one ended
    // after the server went on.
    qint64 laengster = 0;
    int zyklen = 0;
    for (size_t i = 1; i < zyklusEnden.size(); ++i) {
        const qint64 von = zyklusEnden[i - 1];
        const qint64 bis = zyklusEnden[i];
        if (bis <= frostBeginn || von >= frostEnde) {
            continue;
        }
        ++zyklen;
        laengster = std::max(laengster, bis - von);
        EXPECT_LE(bis - von, zyklusGrenzeMs)
            << "cycle ended " << bis - frostBeginn << " ms into the freeze";
        EXPECT_TRUE(std::any_of(autoAbfragen.begin(), autoAbfragen.end(),
                                [&](qint64 t) { return t > von && t <= bis; }))
            << "no car query in the cycle ended " << bis - frostBeginn << " ms into the freeze";
    }
    EXPECT_GE(zyklen, 10);
    RecordProperty("zyklenImFrost", zyklen);
    RecordProperty("laengsterZyklusMs", int(laengster));

    // Alone, the service kept the limit.
    EXPECT_FALSE(stand.charging);
    EXPECT_GE(stand.batteryLevel, 60);
    EXPECT_LE(stand.batteryLevel, 62);
    const auto befehle = sim->journal().of(Endpoint::ChargeCommand);
    EXPECT_TRUE(std::any_of(befehle.begin(), befehle.end(), [&](const carsim::JournalEntry& e) {
        return e.body.contains("\"pause\"") && e.time > frostZeit && e.time < aufgetaut;
    })) << "the pause, in the freeze";

    // Frozen again, a signal while a cycle waits for the server: the cycle
    // ends, the lease is let go as far as the server allows, and the service
    // ends with status 0 in bounded time.
    ferret->friere(true);
    const QDateTime naechsteMinute =
        QDateTime::fromMSecsSinceEpoch((jetzt().toMSecsSinceEpoch() / 60000 + 1) * 60000);
    warteBis([&] { return jetzt() >= naechsteMinute.addSecs(20); }, 10000);
    QElapsedTimer ende;
    ende.start();
    ::kill(pid_t(dienst->processId()), SIGTERM);
    ASSERT_TRUE(beendet(*dienst, 30000)) << fehlerAusgabe.toStdString();
    const qint64 endeMs = ende.elapsed();
    RecordProperty("endeImFrostMs", int(endeMs));
    EXPECT_LE(endeMs, 2 * zyklusGrenzeMs);
    fehlerAusgabe += QString::fromUtf8(dienst->readAllStandardError());
    EXPECT_EQ(dienst->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(dienst->exitCode(), 0) << fehlerAusgabe.toStdString();
    EXPECT_TRUE(fehlerAusgabe.contains(QStringLiteral("kelvaro: ended")));
    // Neither the account's password nor a connection string on any output.
    for (const QString& text : {ausgabe, fehlerAusgabe}) {
        EXPECT_FALSE(text.contains(QStringLiteral("Kv-Geheim")));
        EXPECT_FALSE(text.contains(QStringLiteral("mongodb://")));
    }
}

}  // namespace
