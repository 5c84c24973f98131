// The whole program over days of program time: start-up, the minute cycle, the
// cloud client over HTTP and the simulated car, watched through the
// simulator's request journal, the stored records and the connection log.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>

#include "cloudumgebung.h"
#include "core/async.h"
#include "core/ereignis.h"
#include "cycle/sequenzen.h"
#include "store/dbservice.h"
#include "store/ladedaten.h"
#include "szenarioumgebung.h"

using carsim::Endpoint;
using carsim::Fault;
using E = Endpoint;

// Readable times in failure messages.
inline void PrintTo(const QDateTime& t, std::ostream* os) {
    *os << t.toString(Qt::ISODate).toStdString();
}

namespace {

struct Ladebefehl {
    QDateTime zeit;
    bool fortsetzen;  // resume, else pause
    int status;
};

class Szenario : public CloudTest {
  protected:
    void SetUp() override {
        CloudTest::SetUp();
        auto& s = sim->car().settings();
        s.chargeRatePerMinute = 0.5;
        s.commandDelaySeconds = 30;
    }
    void TearDown() override {
        lauf.reset();
        CloudTest::TearDown();
    }

    static QDateTime um(int tag, int stunde, int minute = 0) {
        return QDateTime(start().date().addDays(tag), QTime(stunde, minute));
    }

    // The settings in the registry go to the store, then the program starts at
    // `wann` as it ships.
    void starte(const QDateTime& wann = start()) {
        uhr().stelle(wann);
        szenario::Stumm stumm;
        szenario::speichere({"config", "ladeKlimaKonfig", "daciaAnmeldedaten"});
        lauf = szenario::starteProgramm(QStringLiteral("1.0.0"), dir.path());
    }
    // Minute cycles of the program's scheduler up to and including `bis`,
    // each with what it started without waiting (the programmed climate
    // start reaches the cloud so); errors are counted, not thrown.
    int laufeBis(const QDateTime& bis) {
        szenario::Stumm stumm;
        const int f = szenario::laufeBis(uhr(), *lauf, bis);
        EXPECT_GE(f, 0) << "a cycle did not end";
        fehler += f;
        return f;
    }
    // A settings change as a screen makes it: into the registry, saved, evaluated now.
    void bediene(const std::function<void()>& aenderung) {
        aenderung();
        szenario::Stumm stumm;
        szenario::speichere({"ladeKlimaKonfig", "config"});
        warte(ladenAuswertungAusfuehrung());
    }

    carsim::SimCar::Report auto_() { return sim->car().report(); }
    std::vector<Ladebefehl> ladebefehle() const {
        std::vector<Ladebefehl> l;
        for (const auto& e : sim->journal().of(E::ChargeCommand)) {
            l.push_back({e.time, e.body.contains("\"resume\""), e.status});
        }
        return l;
    }
    std::vector<QDateTime> zeiten(E e) const {
        std::vector<QDateTime> t;
        for (const auto& x : sim->journal().of(e)) {
            t.push_back(x.time);
        }
        return t;
    }
    static LadeKlimaKonfig konfig() {
        return DBservice::lies<LadeKlimaKonfig>(sammlungen::LadeKlimaKonfigDB);
    }
    static Arbeitsdaten arbeit() {
        return DBservice::lies<Arbeitsdaten>(sammlungen::ArbeitsdatenDB);
    }
    // Lines of the stored connection log with this text after the time stamp.
    static int anzahlImLog(const QString& text) {
        int n = 0;
        for (const QString& z : DBservice::lies<Logging>(sammlungen::LoggingDB).verbindungen) {
            n += z.mid(12) == text ? 1 : 0;
        }
        return n;
    }

    std::unique_ptr<Programmlauf> lauf;
    int fehler = 0;
};

// Plugged in below the limit, no programme: the program starts the charge,
// follows it and pauses it at the limit.
TEST_F(Szenario, ChargesToTheLimitWithoutProgramme) {
    starte();
    laufeBis(um(0, 16));

    const auto befehle = ladebefehle();
    ASSERT_EQ(befehle.size(), 2u);
    EXPECT_TRUE(befehle[0].fortsetzen);
    EXPECT_EQ(befehle[0].zeit, um(0, 12)) << "the start-up's own evaluation";
    EXPECT_FALSE(befehle[1].fortsetzen);
    // 0.5 %/min from 12:00:30 reaches 80 % at 13:00:30. The regular pace would
    // query at 13:07; the remaining charging time brings the query forward.
    EXPECT_EQ(befehle[1].zeit, um(0, 13, 2));
    const auto a = auto_();
    EXPECT_FALSE(a.charging);
    EXPECT_GE(a.batteryLevel, 80);
    EXPECT_LE(a.batteryLevel, 81);

    // Queries: twice in the minutes with an unconfirmed command, else every
    // zyklus (10) minutes, earlier when the charge should have reached the limit.
    const auto abfragen = zeiten(E::Battery);
    const std::vector<QDateTime> erwartet{um(0, 12),     um(0, 12, 1),  um(0, 12, 12),
                                          um(0, 12, 23), um(0, 12, 34), um(0, 12, 45),
                                          um(0, 12, 56), um(0, 13, 2),  um(0, 13, 2).addSecs(30),
                                          um(0, 13, 13)};
    ASSERT_GE(abfragen.size(), erwartet.size());
    EXPECT_EQ(std::vector<QDateTime>(abfragen.begin(), abfragen.begin() + erwartet.size()),
              erwartet);
    for (size_t i = erwartet.size(); i < abfragen.size(); ++i) {
        EXPECT_EQ(abfragen[i - 1].secsTo(abfragen[i]), 11 * 60) << "idle pace";
    }

    const auto arb = arbeit();
    EXPECT_EQ(arb.befehlLadenSart, 0);
    EXPECT_EQ(arb.befehlLadenStopp, 0);
    EXPECT_FALSE(konfig().charging);
    EXPECT_EQ(anzahlImLog("unterSchwellwertKeinProgrammNichtLaden:start 0"), 1);
    EXPECT_EQ(anzahlImLog("ueberSchwellwertLadenOderSofortStopp:stop 0"), 1);
    EXPECT_EQ(fehler, 0);
}

// Ready by a time: the start waits until the computed charging time plus the
// margin just fits before it; once, or daily with the time moving on.
class FertigBis : public Szenario, public testing::WithParamInterface<bool> {
  protected:
    // The first full minute at which starting is no longer too early, from
    // the stored battery report as the rules see it.
    QDateTime berechneterStart(const QDateTime& fertig) {
        const auto b = DBservice::lies<BatteryStatus>(sammlungen::BatteryStatusDB);
        const int dauer = (80 - b.batteryLevel) * b.chargingRemainingTime / (100 - b.batteryLevel) +
                          globals::config->deltaLadeMinuten;
        return szenario::naechsteMinute(fertig.addSecs(-60 * dauer));
    }
};

TEST_P(FertigBis, StartsAtTheComputedTimeAndIsFullByThen) {
    const bool taeglich = GetParam();
    LadeKlimaKonfig& k = *globals::ladeKlimaKonfig;
    k.ladeProgrammArt = LadeProgrammArt::Beenden_am;
    k.ladenDatumZeit = um(1, 7);
    k.wiederholungLadeprogramm = taeglich;
    starte(um(0, 22));
    // 50 %, paused: 100 min to full, 60 to the limit, plus 60 margin: 05:01.
    const QDateTime beginn = berechneterStart(um(1, 7));
    EXPECT_EQ(beginn, um(1, 5, 1));

    laufeBis(beginn.addSecs(-60));
    EXPECT_TRUE(ladebefehle().empty()) << "nothing before the computed time";
    laufeBis(um(1, 7));
    auto befehle = ladebefehle();
    ASSERT_EQ(befehle.size(), 2u);
    EXPECT_TRUE(befehle[0].fortsetzen);
    EXPECT_EQ(befehle[0].zeit, beginn);
    EXPECT_FALSE(befehle[1].fortsetzen);
    EXPECT_LT(befehle[1].zeit, um(1, 7));
    EXPECT_FALSE(auto_().charging);
    EXPECT_GE(auto_().batteryLevel, 80);
    EXPECT_LE(auto_().batteryLevel, 81);
    EXPECT_EQ(anzahlImLog("unterSchwellwertProgrammBisNichtLaden:start 0"), 1);

    const auto nachher = konfig();
    EXPECT_FALSE(nachher.ladeprozessGestartet);
    if (!taeglich) {
        EXPECT_EQ(nachher.ladeProgrammArt, LadeProgrammArt::Kein_Programm);
        laufeBis(um(2, 7));
        EXPECT_EQ(ladebefehle().size(), 2u);
        return;
    }
    EXPECT_EQ(nachher.ladeProgrammArt, LadeProgrammArt::Beenden_am);
    EXPECT_EQ(nachher.ladenDatumZeit, um(2, 7));

    // The next day: driven down, plugged in in the evening, ready again by 07:00.
    laufeBis(um(1, 7, 30));
    sim->car().drive(60, 30);
    laufeBis(um(1, 18));
    sim->car().plugIn();
    laufeBis(um(2, 3));
    const QDateTime zweiterBeginn = berechneterStart(um(2, 7));
    laufeBis(um(2, 7));
    befehle = ladebefehle();
    ASSERT_EQ(befehle.size(), 4u);
    EXPECT_TRUE(befehle[2].fortsetzen);
    EXPECT_EQ(befehle[2].zeit, zweiterBeginn);
    EXPECT_FALSE(befehle[3].fortsetzen);
    EXPECT_GE(auto_().batteryLevel, 80);
    EXPECT_LE(auto_().batteryLevel, 81);
    EXPECT_EQ(konfig().ladenDatumZeit, um(3, 7));
    EXPECT_EQ(fehler, 0);
}

INSTANTIATE_TEST_SUITE_P(EinmalUndTaeglich, FertigBis, testing::Bool(),
                         [](const auto& info) { return info.param ? "daily" : "once"; });

// First stage at once to X %, then ready by a time like the plain programme.
TEST_F(FertigBis, FirstStageAtOnceThenReadyByTheTime) {
    globals::config->beendenXAm = 60;
    LadeKlimaKonfig& k = *globals::ladeKlimaKonfig;
    k.ladeProgrammArt = LadeProgrammArt::Beenden80_am;
    k.ladenDatumZeit = um(1, 7);
    starte(um(0, 22));
    laufeBis(um(1, 0));

    auto befehle = ladebefehle();
    ASSERT_EQ(befehle.size(), 2u);
    EXPECT_TRUE(befehle[0].fortsetzen);
    EXPECT_EQ(befehle[0].zeit, um(0, 22));
    EXPECT_FALSE(befehle[1].fortsetzen);
    // Paused at the first query above 60 %; the queries come at most 11 minutes apart.
    const auto a = auto_();
    EXPECT_FALSE(a.charging);
    EXPECT_GT(a.level, 60);
    EXPECT_LE(a.level, 66);
    EXPECT_EQ(anzahlImLog("unterSchwellwertProgrammBis80NichtLaden 0"), 1);
    EXPECT_EQ(anzahlImLog("unterSchwellwertProgrammBis80Laden:stop 0"), 1);

    const QDateTime beginn = berechneterStart(um(1, 7));
    EXPECT_GT(beginn, um(1, 4));
    laufeBis(um(1, 7));
    befehle = ladebefehle();
    ASSERT_EQ(befehle.size(), 4u);
    EXPECT_TRUE(befehle[2].fortsetzen);
    EXPECT_EQ(befehle[2].zeit, beginn);
    EXPECT_FALSE(befehle[3].fortsetzen);
    EXPECT_GE(auto_().batteryLevel, 80);
    EXPECT_LE(auto_().batteryLevel, 81);
    EXPECT_EQ(konfig().ladeProgrammArt, LadeProgrammArt::Kein_Programm);
    EXPECT_EQ(fehler, 0);
}

// Start at a time, once: a charge that begins earlier is paused, the start
// comes in the first minute after the time, and the programme ends at the limit.
TEST_F(Szenario, StartAtATimeOnce) {
    LadeKlimaKonfig& k = *globals::ladeKlimaKonfig;
    k.ladeProgrammArt = LadeProgrammArt::Beginnen_am;
    k.ladenDatumZeit = um(0, 12, 30);
    starte();
    laufeBis(um(0, 12, 5));
    sim->car().startCharging();  // somebody pressed the car's own charge button
    laufeBis(um(0, 15));

    const auto befehle = ladebefehle();
    ASSERT_EQ(befehle.size(), 3u);
    EXPECT_FALSE(befehle[0].fortsetzen);
    EXPECT_EQ(befehle[0].zeit, um(0, 12, 11)) << "at the next regular query";
    EXPECT_TRUE(befehle[1].fortsetzen);
    EXPECT_EQ(befehle[1].zeit, um(0, 12, 30)) << "in the programme's own minute";
    EXPECT_FALSE(befehle[2].fortsetzen);
    EXPECT_EQ(anzahlImLog("unterSchwellwertProgrammAbLaden:stop 0"), 1);
    EXPECT_EQ(anzahlImLog("unterSchwellwertProgrammAbNichtLaden:start 0"), 1);
    EXPECT_GE(auto_().batteryLevel, 80);
    EXPECT_LE(auto_().batteryLevel, 81);
    EXPECT_EQ(konfig().ladeProgrammArt, LadeProgrammArt::Kein_Programm);
    EXPECT_EQ(fehler, 0);
}

// Without the automatic start: the charge-now button starts, the stop button pauses.
TEST_F(Szenario, ChargeNowAndStopButtons) {
    globals::config->ladestartImmerAktiv = false;
    starte();
    laufeBis(um(0, 12, 10));
    EXPECT_TRUE(ladebefehle().empty());

    bediene([] {
        globals::ladeKlimaKonfig->ladeProgrammArt = LadeProgrammArt::Beginnen_am;
        globals::ladeKlimaKonfig->ladenDatumZeit = jetzt();
    });
    laufeBis(um(0, 12, 11));
    auto befehle = ladebefehle();
    ASSERT_EQ(befehle.size(), 1u);
    EXPECT_TRUE(befehle[0].fortsetzen);
    EXPECT_LE(befehle[0].zeit, um(0, 12, 11));

    laufeBis(um(0, 12, 40));
    EXPECT_TRUE(auto_().charging);
    bediene([] { globals::ladeKlimaKonfig->stop = true; });
    befehle = ladebefehle();
    ASSERT_EQ(befehle.size(), 2u);
    EXPECT_FALSE(befehle[1].fortsetzen);
    EXPECT_EQ(befehle[1].zeit, um(0, 12, 40)) << "sent by the button's own evaluation";
    EXPECT_TRUE(konfig().stop);

    laufeBis(um(0, 14));
    EXPECT_FALSE(auto_().charging);
    const auto k = konfig();
    EXPECT_FALSE(k.stop) << "cleared once the car no longer charges";
    EXPECT_EQ(k.ladeProgrammArt, LadeProgrammArt::Kein_Programm);
    EXPECT_EQ(anzahlImLog("unter schwellert kein Laden stop"), 1);
    EXPECT_EQ(ladebefehle().size(), 2u);
    EXPECT_LT(auto_().batteryLevel, 70);
    EXPECT_EQ(fehler, 0);
}

// Start and stop requests written into the store by another writer.
class ExternAnfragen : public Szenario {
  protected:
    static void anfrage(bool start, bool stop) {
        DBservice::schreibeText(sammlungen::ExternDB,
                                Json{{"id", 1}, {"ladenStart", start}, {"ladenStop", stop}}.dump());
    }
    static Json gespeicherteAnfrage() {
        return Json::parse(*DBservice::leseText(sammlungen::ExternDB));
    }
    void SetUp() override {
        Szenario::SetUp();
        globals::config->ladestartImmerAktiv = false;
    }
};

TEST_F(ExternAnfragen, RequestsAreTakenWhenAllowed) {
    globals::ladeKlimaKonfig->externErlaubt = true;
    starte();
    laufeBis(um(0, 12, 5));
    anfrage(true, false);
    laufeBis(um(0, 12, 30));
    auto befehle = ladebefehle();
    ASSERT_EQ(befehle.size(), 1u);
    EXPECT_TRUE(befehle[0].fortsetzen);
    // Taken at 12:06 as "start now": sent in the cycle that takes it.
    EXPECT_EQ(befehle[0].zeit, um(0, 12, 6));
    EXPECT_EQ(gespeicherteAnfrage()["ladenStart"], false);
    EXPECT_TRUE(auto_().charging);

    anfrage(false, true);
    laufeBis(um(0, 13, 30));
    befehle = ladebefehle();
    ASSERT_EQ(befehle.size(), 2u);
    EXPECT_FALSE(befehle[1].fortsetzen);
    EXPECT_EQ(befehle[1].zeit, um(0, 12, 31));
    EXPECT_EQ(gespeicherteAnfrage()["ladenStop"], false);
    EXPECT_FALSE(auto_().charging);
    EXPECT_FALSE(konfig().stop);
    EXPECT_EQ(konfig().ladeProgrammArt, LadeProgrammArt::Kein_Programm);
    EXPECT_EQ(fehler, 0);
}

TEST_F(ExternAnfragen, RequestsWaitWhenNotAllowed) {
    starte();
    anfrage(true, true);
    laufeBis(um(0, 13));
    EXPECT_TRUE(ladebefehle().empty());
    EXPECT_EQ(gespeicherteAnfrage()["ladenStart"], true);
    EXPECT_EQ(gespeicherteAnfrage()["ladenStop"], true);
    EXPECT_EQ(konfig().ladeProgrammArt, LadeProgrammArt::Kein_Programm);
    EXPECT_FALSE(konfig().stop);
}

// Climate with the car unplugged, so that no charge rule gets in the way.
class Klima : public Szenario {
  protected:
    void SetUp() override {
        Szenario::SetUp();
        sim->car().unplug();
    }
};

TEST_F(Klima, ImmediateStartIsRepeatedUntilAccepted) {
    starte();
    laufeBis(um(0, 12, 5));
    sim->injectNext(E::HvacCommand, 1, Fault::refuse(400));
    globals::ladeKlimaKonfig->klimaSofortStarten = true;
    szenario::speichere({"ladeKlimaKonfig"});
    laufeBis(um(0, 12, 6));
    EXPECT_TRUE(auto_().climateOn);

    const auto versuche = sim->journal().of(E::HvacCommand);
    ASSERT_EQ(versuche.size(), 2u);
    // Both within the minute: the refusal keeps the counter up, which brings the second pass.
    EXPECT_EQ(versuche[0].status, 400);
    EXPECT_EQ(versuche[0].time, um(0, 12, 6));
    EXPECT_EQ(versuche[1].status, 200);
    EXPECT_EQ(versuche[1].time, um(0, 12, 6).addSecs(30));
    const auto zeilen = eintraege();
    EXPECT_LT(zeilen.indexOf("Klima Start Fehler"), zeilen.indexOf("Klima Start OK"));

    laufeBis(um(0, 14));
    EXPECT_EQ(sim->journal().count(E::HvacCommand), 2);
    EXPECT_FALSE(konfig().klimaSofortStarten);
    EXPECT_EQ(arbeit().befehlKlimaStart, 0);
    EXPECT_EQ(fehler, 0);
}

TEST_F(Klima, DailyProgrammeStartsOncePerDay) {
    LadeKlimaKonfig& k = *globals::ladeKlimaKonfig;
    k.klimaProgramm = KlimaProgramm::Beginnen_am;
    k.klimaDatumZeit = um(1, 7);
    k.wiederholungKlimaprogramm = true;
    starte();
    laufeBis(um(3, 12));

    const auto starts = zeiten(E::HvacCommand);
    ASSERT_EQ(starts.size(), 3u);
    for (int tag = 1; tag <= 3; ++tag) {
        // The programme is looked at in the query passes, at most 11 minutes apart.
        EXPECT_GT(starts[tag - 1], um(tag, 7));
        EXPECT_LE(starts[tag - 1], um(tag, 7, 11));
    }
    const auto danach = konfig();
    EXPECT_EQ(danach.klimaProgramm, KlimaProgramm::Beginnen_am);
    EXPECT_EQ(danach.klimaDatumZeit, um(4, 7));
    EXPECT_EQ(arbeit().befehlKlimaStart, 0);
    EXPECT_EQ(fehler, 0);
}

// Faults while the limit is reached: a refused pause, a 5xx, a time-out of a
// status query and an answer that is no JSON. The cycles go on; the counter
// brings the retries, and the fourth attempt gives the command up, still sent.
TEST_F(Szenario, FaultsWhilePausingAtTheLimit) {
    cloud::setzeZeitlimit(300);
    sim->car().setLevel(79.6);
    sim->car().startCharging();
    sim->inject(E::ChargeCommand, Fault::refuse(400), carsim::Calls::only(1));
    sim->inject(E::ChargeCommand, Fault::serverError(503), carsim::Calls::only(2));
    sim->inject(E::ChargeCommand, Fault::notJson(), carsim::Calls::only(3));
    starte();

    laufeBis(um(0, 12, 2));
    ASSERT_EQ(ladebefehle().size(), 1u);
    EXPECT_EQ(arbeit().befehlLadenStopp, 1);
    sim->injectNext(E::Battery, 1, Fault::slow(1000));
    laufeBis(um(0, 12, 3));
    EXPECT_EQ(fehler, 1) << "the time-out ended its cycle";
    EXPECT_EQ(ladebefehle().size(), 1u);
    laufeBis(um(0, 12, 5));
    EXPECT_EQ(arbeit().befehlLadenStopp, 3);
    EXPECT_TRUE(auto_().charging) << "the answer that is no JSON came from no car";

    laufeBis(um(0, 13));
    const auto befehle = ladebefehle();
    ASSERT_EQ(befehle.size(), 4u);
    std::vector<int> status;
    for (const auto& b : befehle) {
        EXPECT_FALSE(b.fortsetzen);
        status.push_back(b.status);
    }
    EXPECT_EQ(status, (std::vector<int>{400, 503, 200, 200}));
    EXPECT_EQ(befehle[3].zeit, um(0, 12, 6));
    EXPECT_EQ(anzahlImLog("Befehl Laden Stopp gelöscht"), 1);
    EXPECT_EQ(anzahlImLog("Laden stop Fehler 1 1.0"), 2);
    EXPECT_EQ(arbeit().befehlLadenStopp, 0);
    EXPECT_FALSE(auto_().charging);
    EXPECT_LE(auto_().batteryLevel, 83);
    EXPECT_EQ(fehler, 1);
}

// Mid-day the cloud stops accepting the session (another login replaced it).
// The next query is refused, the program logs in again at once and asks
// again; the pause at the limit goes out with the new session and is taken.
TEST_F(Szenario, ARevokedSessionIsRenewedByTheNextCycle) {
    sim->car().setLevel(70);
    sim->car().startCharging();
    starte();
    laufeBis(um(0, 12, 10));
    const int loginsVorher = sim->journal().count(E::Login);
    sim->invalidateTokens();
    laufeBis(um(0, 12, 40));

    std::vector<std::pair<QDateTime, int>> abfragen;
    for (const auto& e : sim->journal().of(E::Battery)) {
        if (e.time > um(0, 12, 10)) {
            abfragen.emplace_back(e.time, e.status);
        }
    }
    ASSERT_GE(abfragen.size(), 3u);
    EXPECT_EQ(abfragen[0].second, 401);
    EXPECT_EQ(abfragen[1], std::make_pair(abfragen[0].first, 200)) << "asked again at once";
    for (size_t i = 2; i < abfragen.size(); ++i) {
        EXPECT_EQ(abfragen[i].second, 200);
    }
    EXPECT_EQ(sim->journal().count(E::Login), loginsVorher + 1);
    EXPECT_EQ(zeiten(E::Login).back(), abfragen[0].first);

    const auto befehle = ladebefehle();
    ASSERT_FALSE(befehle.empty());
    EXPECT_FALSE(befehle.back().fortsetzen);
    EXPECT_EQ(befehle.back().status, 200);
    EXPECT_GT(befehle.back().zeit, abfragen[0].first);
    EXPECT_FALSE(auto_().charging);
    EXPECT_LE(auto_().batteryLevel, 81);
    EXPECT_EQ(
        DBservice::lies<DaciaAnmeldedaten>(sammlungen::DaciaAnmeldedatenDB).loginServerAktuell, 1);
    EXPECT_EQ(fehler, 0);
}

// A week: every evening the car comes home, is plugged in and charged to the
// limit; the statistics keep one row per charge with the distance driven
// before it and the energy charged.
TEST_F(Szenario, WeekOfDrivesAndCharges) {
    struct Tag {
        int morgenKm, morgenProzent, abendKm, abendProzent;
    };
    const Tag woche[] = {{23, 6, 25, 7},   {41, 12, 38, 11}, {12, 4, 15, 5},
                         {60, 17, 55, 16}, {30, 9, 31, 9},   {8, 3, 90, 26}};
    struct Ladung {
        int km, gefahren, vorher, nachher, verbraucht;
    };
    std::vector<Ladung> ladungen{{12000, 12000, 50, 0, 0}};
    starte();
    laufeBis(um(0, 23, 59));
    ladungen.back().nachher = auto_().batteryLevel;
    for (int tag = 1; tag <= 6; ++tag) {
        const Tag& t = woche[tag - 1];
        laufeBis(um(tag, 7, 30));
        sim->car().drive(t.morgenKm, t.morgenProzent);
        laufeBis(um(tag, 17));
        sim->car().drive(t.abendKm, t.abendProzent);
        laufeBis(um(tag, 18));
        sim->car().plugIn();
        const auto a = auto_();
        ladungen.push_back({a.totalMileage, t.morgenKm + t.abendKm, a.batteryLevel, 0,
                            ladungen.back().nachher - a.batteryLevel});
        laufeBis(um(tag, 23, 59));
        ladungen.back().nachher = auto_().batteryLevel;
        EXPECT_FALSE(auto_().charging);
    }
    EXPECT_EQ(fehler, 0);
    EXPECT_EQ(sim->journal().count(E::ChargeCommand), 14) << "a start and a pause per charge";

    const auto liste = DBservice::lies<Statistik>(sammlungen::StatistikDB).fahrtListe;
    ASSERT_EQ(liste.size(), ladungen.size() + 1) << "one row per charge and the initial row";
    for (size_t i = 0; i < ladungen.size(); ++i) {
        const Ladung& l = ladungen[ladungen.size() - 1 - i];  // newest first
        const Fahrt& f = liste[i];
        SCOPED_TRACE(testing::Message() << "charge at " << l.km << " km");
        EXPECT_EQ(f.kmStandBeiLadung, l.km);
        EXPECT_EQ(f.gefahreneKmSeitLadung, l.gefahren);
        EXPECT_NEAR(f.geladen, (l.nachher - l.vorher) * 0.268, 1e-9);
        if (i + 1 < ladungen.size()) {
            EXPECT_NEAR(f.durchschnittsverbrauch, l.verbraucht * 0.268 / l.gefahren * 100, 1e-9);
        }
        EXPECT_GE(l.nachher, 80);
        EXPECT_LE(l.nachher, 81);
        if (i > 0) {
            EXPECT_LT(f.datum, liste[i - 1].datum);
        }
    }
    EXPECT_EQ(liste.back().kmStandBeiLadung, 0);
    EXPECT_EQ(liste.back().geladen, 0.0);
}

}  // namespace

namespace {

// What the window would tell the user: each event once, where it is confirmed.
class Ereignisse : public Szenario {
  protected:
    void SetUp() override {
        Szenario::SetUp();
        setzeEreignisempfaenger([this](Ereignis e, const QString&) { gehoert.push_back(e); });
    }
    int anzahl(Ereignis e) const { return int(std::count(gehoert.begin(), gehoert.end(), e)); }
    std::vector<Ereignis> gehoert;
};

TEST_F(Ereignisse, LimitReachedAndProgrammeStartOncePerCharge) {
    LadeKlimaKonfig& k = *globals::ladeKlimaKonfig;
    k.ladeProgrammArt = LadeProgrammArt::Beginnen_am;
    k.ladenDatumZeit = um(0, 12, 30);
    k.wiederholungLadeprogramm = true;
    starte();
    laufeBis(um(0, 14));
    EXPECT_EQ(anzahl(Ereignis::programmLadestart), 1);
    EXPECT_EQ(anzahl(Ereignis::ladegrenzeErreicht), 1);
    EXPECT_GT(anzahl(Ereignis::neueFahrzeugdaten), 5) << "every query brings new data";
    EXPECT_EQ(anzahl(Ereignis::befehlAufgegeben), 0);
    EXPECT_EQ(fehler, 0);
}

TEST_F(Ereignisse, CommandGivenUpOnce) {
    sim->inject(E::ChargeCommand, Fault::refuse(400));
    starte();
    laufeBis(um(0, 12, 10));
    EXPECT_EQ(anzahl(Ereignis::befehlAufgegeben), 1);
    EXPECT_EQ(anzahl(Ereignis::programmLadestart), 0);
}

// A battery level the car could never report brings no pause and no notice:
// the query failed, the charge goes on, and the log says why.
TEST_F(Ereignisse, AnAbsurdBatteryLevelIsAFailedQuery) {
    sim->car().setLevel(60);
    sim->car().startCharging();
    starte();
    sim->inject(E::Battery, Fault::member("batteryLevel", 2147483647));
    laufeBis(um(0, 12, 15));
    for (const auto& b : ladebefehle()) {
        EXPECT_TRUE(b.fortsetzen) << "paused at " << b.zeit.toString().toStdString();
    }
    EXPECT_EQ(anzahl(Ereignis::ladegrenzeErreicht), 0);
    EXPECT_TRUE(auto_().charging);
    EXPECT_GT(anzahlImLog("Unplausible Antwort (battery-status): Ladestand 2147483647 %"), 0);
    EXPECT_EQ(DBservice::lies<BatteryStatus>(sammlungen::BatteryStatusDB).batteryLevel, 60);
    EXPECT_TRUE(arbeit().batteryHoleFehler);

    sim->clearFaults();
    laufeBis(um(0, 12, 40));
    EXPECT_GE(DBservice::lies<BatteryStatus>(sammlungen::BatteryStatusDB).batteryLevel, 70);
    EXPECT_FALSE(arbeit().batteryHoleFehler);
}

// An hour without any answer, then answers again: told once each way.
TEST_F(Ereignisse, CloudUnreachableForAnHourAndBack) {
    starte();
    laufeBis(um(0, 12, 30));
    sim->inject(E::Battery, Fault::drop());
    laufeBis(um(0, 13, 20));
    EXPECT_EQ(anzahl(Ereignis::cloudUnerreichbar), 0) << "not yet an hour";
    laufeBis(um(0, 14, 30));
    EXPECT_EQ(anzahl(Ereignis::cloudUnerreichbar), 1);
    sim->clearFaults();
    laufeBis(um(0, 15, 30));
    EXPECT_EQ(anzahl(Ereignis::cloudUnerreichbar), 1);
    EXPECT_EQ(anzahl(Ereignis::cloudErreichbar), 1);
}

}  // namespace
