/*
 * Checks the vehicle cycle, the program start and the minute ticker, using a controller that
 * records its calls and a clock the tests move by hand. Cycle tests fill the shared globals, write
 * them to the store, run ablauf() and then look at the stored records, the recorded calls or the
 * time waited. That order matters, because the cycle loads its records from the store. Start tests
 * build on the same fixture but put records straight into the store and reset the globals before
 * Programmlauf runs. Ticker tests move program time and watch when a small coroutine gets started.
 */
#include <gtest/gtest.h>

#include <limits>

#include "cycle/minutentakt.h"
#include "cycle/programmlauf.h"
#include "cycle/sequenzen.h"
#include "state/fahrzeugsteuerung.h"
#include "store/dbservice.h"
#include "store/ladedaten.h"
#include "store/speicherdaten.h"
#include "testumgebung.h"

namespace {

// Records which vehicle operations the cycle calls, in order.
class ZaehlendeSteuerung : public Fahrzeugsteuerung {
  public:
    QCoro::Task<> holeAutodaten() override {
        aufrufe << QStringLiteral("hole");
        co_return;
    }
    // The flag is recorded as part of the text, so a dry run and a real run stay distinguishable.
    // The result does not depend on it: regelWillHandeln decides what both report.
    QCoro::Task<bool> auswertungLademanagement(bool ausfuehren) override {
        aufrufe << (ausfuehren ? QStringLiteral("lade(true)") : QStringLiteral("lade(false)"));
        co_return regelWillHandeln;
    }
    QCoro::Task<> auswertungKlimamanagement() override {
        aufrufe << QStringLiteral("klima");
        co_return;
    }
    QCoro::Task<> statistikSetzen() override {
        aufrufe << QStringLiteral("statistik");
        co_return;
    }
    QCoro::Task<bool> tokenReset() override {
        aufrufe << QStringLiteral("token");
        co_return true;
    }

    // Counts exact matches, so a charge evaluation has to be asked for as "lade(true)" or
    // "lade(false)"; plain "lade" finds nothing.
    int anzahl(const char* was) const { return int(aufrufe.count(QString::fromLatin1(was))); }

    QStringList aufrufe;
    bool regelWillHandeln = false;
};

class Zyklus : public KelvaroTest {
  protected:
    void SetUp() override {
        // The base fixture goes first, since jetzt() and the globals are used right below.
        KelvaroTest::SetUp();
        steuerung = std::make_shared<ZaehlendeSteuerung>();
        globals::setzeSteuerung(steuerung);
        // A query two minutes ago: with zyklus 10 nothing is due.
        globals::ladeKlimaKonfig->letzteAbfrage = jetzt().addSecs(-120);
    }

    // The cycle loads its records, so the test's state goes to the store first.
    void speichereAlles() {
        for (const char* key :
             {"config", "ladeKlimaKonfig", "daciaAnmeldedaten", "extern", "batteryStatus"}) {
            warte(speicherDaten(QString::fromLatin1(key)));
        }
        // The working data is written as it stands in the globals, including letztesSpeichern. The
        // staleness test depends on its backdated time reaching the store unchanged.
        DBservice::schreibe(sammlungen::ArbeitsdatenDB, *globals::arbeitsdaten);
    }
    // Changes the globals alone; the cycle sees the counters once laufe() has stored them.
    void zaehler(int a, int b, int c) {
        globals::arbeitsdaten->befehlLadenSart = a;
        globals::arbeitsdaten->befehlLadenStopp = b;
        globals::arbeitsdaten->befehlKlimaStart = c;
    }
    // Overwrites the stored records with the globals before the cycle. A test that has put
    // something into the store by other means must call ablauf() directly, or its data is lost.
    void laufe() {
        speichereAlles();
        warte(ablauf());
    }

    // Shared with the globals, so the calls the cycle makes can be read here afterwards.
    std::shared_ptr<ZaehlendeSteuerung> steuerung;
};

TEST_F(Zyklus, BefehleLevels) {
    struct Fall {
        int a, b, c;
        std::optional<Befehle> stufe;
    };
    // A counter of 1 or 2 gives wenig even beside a higher one, as in (3,2,0). Without such a
    // counter, one of 3 or more gives viel, also beside a negative one, as in (-1,3,0). Negative
    // counters with zeros otherwise give no level at all.
    const Fall faelle[] = {
        {0, 0, 0, Befehle::keine}, {1, 0, 0, Befehle::wenig}, {0, 2, 0, Befehle::wenig},
        {0, 0, 1, Befehle::wenig}, {3, 2, 0, Befehle::wenig}, {3, 0, 0, Befehle::viel},
        {0, 4, 0, Befehle::viel},  {0, 0, 3, Befehle::viel},  {-1, 0, 0, std::nullopt},
        {0, 0, -2, std::nullopt},  {-1, 3, 0, Befehle::viel},
    };
    for (const Fall& f : faelle) {
        zaehler(f.a, f.b, f.c);
        EXPECT_EQ(befehle(), f.stufe) << f.a << "," << f.b << "," << f.c;
    }
}

TEST_F(Zyklus, LadeDauer) {
    struct Fall {
        int limit, stand, rest, minuten;
    };
    // The expected minutes are rest * (limit - stand) / (100 - stand): 300 * 30 / 50 = 180 in the
    // first row, 100 * 60 / 40 = 150 for the limit of 120. A full battery would make the divisor
    // 0, so those rows expect 0. In the last row 2,000,000,000 * 999 does not fit into 32 bits,
    // and the result is capped.
    const Fall faelle[] = {
        {80, 50, 300, 180},
        {80, 80, 300, 0},
        {80, 90, 300, 0},
        {100, 99, 10, 10},
        {80, 79, 7, 0},  // truncated toward zero
        {150, 100, 0, 0},
        {150, 100, 40, 0},
        {120, 60, 100, 150},
        // A car that does not know its time: none, as the battery card shows it.
        {80, 50, -30, 0},
        // Room to add a margin: at most a million minutes.
        {999, 0, 2'000'000'000, 1'000'000},
    };
    for (const Fall& f : faelle) {
        globals::config->ladebegrenzung = f.limit;
        globals::autoInfos->batteryStatus.batteryLevel = f.stand;
        globals::autoInfos->batteryStatus.chargingRemainingTime = f.rest;
        EXPECT_EQ(ladeDauer(), f.minuten) << f.limit << "/" << f.stand << "/" << f.rest;
    }
}

TEST_F(Zyklus, PassesByCounterAndQuery) {
    struct Fall {
        const char* name;
        int a, b, c;
        bool faellig;
        int holen;
        double gewartet;
    };
    // Level wenig gives two passes with a wait of 30 between them, even when no query is due,
    // which is why (3,2,0) behaves like (2,0,0). Level viel stays quiet until a query is due and
    // then also makes two passes. With all counters at 0, or with no valid level, a due query
    // brings a single pass without waiting.
    const Fall faelle[] = {
        {"(0,0,0) quiet", 0, 0, 0, false, 0, 0}, {"(2,0,0)", 2, 0, 0, false, 2, 30},
        {"(3,0,0) quiet", 3, 0, 0, false, 0, 0}, {"(3,0,0) due", 3, 0, 0, true, 2, 30},
        {"(0,0,0) due", 0, 0, 0, true, 1, 0},    {"(3,2,0)", 3, 2, 0, false, 2, 30},
        {"(-1,0,0) due", -1, 0, 0, true, 1, 0},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        steuerung->aufrufe.clear();
        zaehler(f.a, f.b, f.c);
        // Eleven minutes lie beyond the cycle length of 10, two minutes within it.
        globals::ladeKlimaKonfig->letzteAbfrage = jetzt().addSecs(f.faellig ? -11 * 60 : -120);
        // The waited time adds up on the clock shared by all rows, so the difference belongs to
        // this row.
        const double vorher = uhr().gewartet();
        laufe();
        EXPECT_EQ(steuerung->anzahl("hole"), f.holen);
        EXPECT_EQ(uhr().gewartet() - vorher, f.gewartet);
        if (f.holen == 0) {
            // Only the decision's dry run of the rules.
            EXPECT_EQ(steuerung->aufrufe, QStringList{"lade(false)"});
        }
    }
}

TEST_F(Zyklus, FirstAndSecondPassOrder) {
    zaehler(1, 0, 0);
    laufe();
    // The leading "lade(false)" is the dry run of the decision. The first pass then evaluates the
    // charging rules with execution, while the second fetches again and evaluates them without it.
    EXPECT_EQ(steuerung->aufrufe,
              (QStringList{"lade(false)", "hole", "lade(true)", "klima", "statistik", "hole",
                           "lade(false)", "klima", "statistik"}));
}

TEST_F(Zyklus, QueryDecision) {
    struct Fall {
        const char* name;
        std::function<void(ZaehlendeSteuerung&)> lage;
        bool faellig;
    };
    // The baseline is a query 120 seconds ago, which is not due. Each further row changes one
    // circumstance, or leaves out the charging flag to show that an elapsed charge time does not
    // count without it. 601 seconds is just past the 10 minutes of zyklus.
    const Fall faelle[] = {
        {"nothing due", [](ZaehlendeSteuerung&) {}, false},
        {"zyklus passed",
         [](ZaehlendeSteuerung&) {
             globals::ladeKlimaKonfig->letzteAbfrage = jetzt().addSecs(-601);
         },
         true},
        {"charge time over",
         [](ZaehlendeSteuerung&) {
             globals::ladeKlimaKonfig->charging = true;
             // One minute left to the limit, queried two minutes ago.
             globals::autoInfos->batteryStatus = BatteryStatus{jetzt(), 79, 100, 1, 1.0, 30};
         },
         true},
        {"charge time over but not charging",
         [](ZaehlendeSteuerung&) {
             globals::autoInfos->batteryStatus = BatteryStatus{jetzt(), 79, 100, 1, 1.0, 30};
         },
         false},
        {"rule wants to act", [](ZaehlendeSteuerung& s) { s.regelWillHandeln = true; }, true},
        {"climate pending",
         [](ZaehlendeSteuerung&) { globals::ladeKlimaKonfig->klimaSofortStarten = true; }, true},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        // Rows must not inherit state from one another, so the globals are reset and get their own
        // directory. Clock, controller and query time have to be set again after that, as in
        // SetUp.
        globals::reset();
        QTemporaryDir eigenes;
        globals::appDocumentsPath = eigenes.path();
        setzeUhr(uhr_);
        auto s = std::make_shared<ZaehlendeSteuerung>();
        globals::setzeSteuerung(s);
        globals::ladeKlimaKonfig->letzteAbfrage = jetzt().addSecs(-120);
        // Must come after the setup above, which would undo it, and before laufe(), which stores
        // the result.
        f.lage(*s);
        laufe();
        EXPECT_EQ(s->anzahl("hole"), f.faellig ? 1 : 0);
    }
}

TEST_F(Zyklus, ExternalRequests) {
    struct Fall {
        bool erlaubt, start, stop;
        LadeProgrammArt art;
        bool stopGesetzt;
        Extern bleibt;
    };
    // With both requests set, start wins and stop stays unset. Permitted requests are cleared once
    // handled; without permission they stay in the store and change nothing.
    const Fall faelle[] = {
        {true, true, true, LadeProgrammArt::Beginnen_am, false, {false, false}},
        {true, false, true, LadeProgrammArt::Kein_Programm, true, {false, false}},
        {false, true, true, LadeProgrammArt::Kein_Programm, false, {true, true}},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(testing::Message() << f.erlaubt << f.start << f.stop);
        globals::ladeKlimaKonfig->externErlaubt = f.erlaubt;
        globals::ladeKlimaKonfig->ladeProgrammArt = LadeProgrammArt::Kein_Programm;
        globals::ladeKlimaKonfig->stop = false;
        uhr().vorstellen(60);
        laufe();
        // The requests come from another writer of the store.
        DBservice::schreibeText(
            sammlungen::ExternDB,
            Json{{"id", 1}, {"ladenStart", f.start}, {"ladenStop", f.stop}}.dump());
        // Not laufe(): that would write the globals back over the requests just stored.
        warte(ablauf());
        const auto gespeichert = DBservice::lies<LadeKlimaKonfig>(sammlungen::LadeKlimaKonfigDB);
        EXPECT_EQ(gespeichert.ladeProgrammArt, f.art);
        EXPECT_EQ(gespeichert.stop, f.stopGesetzt);
        if (f.art == LadeProgrammArt::Beginnen_am) {
            EXPECT_EQ(gespeichert.ladenDatumZeit, jetzt());
        }
        EXPECT_EQ(DBservice::lies<Extern>(sammlungen::ExternDB),
                  Extern::fromJson(Json::parse(*DBservice::leseText(sammlungen::ExternDB))));
        // The flags are checked in the raw text as well, independently of how Extern reads them.
        const Json roh = Json::parse(*DBservice::leseText(sammlungen::ExternDB));
        EXPECT_EQ(roh["ladenStart"], f.bleibt.ladenStart);
        EXPECT_EQ(roh["ladenStop"], f.bleibt.ladenStop);
    }
}

TEST_F(Zyklus, TokenChangeRequest) {
    globals::ladeKlimaKonfig->changeToken = true;
    laufe();
    EXPECT_EQ(steuerung->anzahl("token"), 1);
    // The request is cleared in the store, so that the next cycle does not ask for another token.
    EXPECT_FALSE(DBservice::lies<LadeKlimaKonfig>(sammlungen::LadeKlimaKonfigDB).changeToken);
}

TEST_F(Zyklus, StaleWorkingDataIsRenewed) {
    // Level viel without a due query makes no pass, so a changed counter can be put down to the
    // renewal.
    zaehler(0, 3, 0);
    globals::arbeitsdaten->letztesSpeichern = jetzt().addSecs(-29 * 60);
    laufe();
    EXPECT_EQ(DBservice::lies<Arbeitsdaten>(sammlungen::ArbeitsdatenDB).befehlLadenStopp, 3);

    // The limit lies between 29 and 31 minutes here. Past it the counters return to 0 and the save
    // time becomes the current time.
    globals::arbeitsdaten->letztesSpeichern = jetzt().addSecs(-31 * 60);
    laufe();
    const auto a = DBservice::lies<Arbeitsdaten>(sammlungen::ArbeitsdatenDB);
    EXPECT_EQ(a.befehlLadenStopp, 0);
    EXPECT_EQ(a.letztesSpeichern, jetzt());

    // A stored cycle length at the top of the range leaves the working data
    // alone instead of wrapping round to "long overdue".
    globals::config->zyklus = std::numeric_limits<int>::max();
    // The renewal above cleared the counter and the save time, so both are set up again.
    zaehler(0, 3, 0);
    globals::arbeitsdaten->letztesSpeichern = jetzt().addSecs(-31 * 60);
    laufe();
    EXPECT_EQ(DBservice::lies<Arbeitsdaten>(sammlungen::ArbeitsdatenDB).befehlLadenStopp, 3);
}

TEST_F(Zyklus, RefreshButtonFollowUp) {
    globals::ladeKlimaKonfig->buttonHoleAutoDaten = true;
    // The button alone does not force a fetch: 30 seconds after the last query the cycle leaves
    // the flag set for a later one.
    globals::ladeKlimaKonfig->letzteAbfrage = jetzt().addSecs(-30);
    laufe();
    EXPECT_EQ(steuerung->anzahl("hole"), 0);
    EXPECT_TRUE(
        DBservice::lies<LadeKlimaKonfig>(sammlungen::LadeKlimaKonfigDB).buttonHoleAutoDaten);

    // Now 61 seconds have passed since the query. The cycle fetches once and clears the flag.
    uhr().vorstellen(31);
    warte(ablauf());
    EXPECT_EQ(steuerung->anzahl("hole"), 1);
    EXPECT_FALSE(
        DBservice::lies<LadeKlimaKonfig>(sammlungen::LadeKlimaKonfigDB).buttonHoleAutoDaten);
}

class Start : public Zyklus {
  protected:
    // Stores working data last saved the given number of minutes ago, then starts the program with
    // fresh globals, so that what it knows must come from the store. The counter of 2 and the
    // error flag differ from what a reset leaves, which lets the tests tell kept data from renewed
    // data.
    void startMitPause(int minuten) {
        Arbeitsdaten a = Arbeitsdaten::create();
        a.befehlLadenSart = 2;
        a.batteryHoleFehler = true;
        a.letztesSpeichern = jetzt().addSecs(-60 * minuten);
        DBservice::schreibe(sammlungen::ArbeitsdatenDB, a);
        globals::reset();
        setzeUhr(uhr_);
        globals::setzeSteuerung(steuerung);
        lauf = std::make_unique<Programmlauf>(QStringLiteral("1.2.3"), dir.path());
        warte(lauf->starte());
    }
    void TearDown() override {
        // The program run ends before the base fixture takes down what it was started with.
        lauf.reset();
        Zyklus::TearDown();
    }
    std::unique_ptr<Programmlauf> lauf;
};

TEST_F(Start, ShortPauseKeepsWorkingData) {
    // 59 and 61 minutes enclose the limit of 60 named in the log texts.
    startMitPause(59);
    const auto a = DBservice::lies<Arbeitsdaten>(sammlungen::ArbeitsdatenDB);
    EXPECT_EQ(a.befehlLadenSart, 2);
    EXPECT_TRUE(a.batteryHoleFehler);
    EXPECT_EQ(a.letztesSpeichern, jetzt());
    const auto log = DBservice::lies<Logging>(sammlungen::LoggingDB).verbindungen;
    ASSERT_EQ(log.size(), 2);
    EXPECT_EQ(log[0], "10.03 12:00 Programm war weniger als 60 min aus");
    EXPECT_EQ(log[1], "10.03 12:00:00 Log beginnt");
    EXPECT_EQ(globals::appVersion, "1.2.3");
    EXPECT_EQ(globals::client, Programmart::PC);
    // The start evaluates directly: there is no dry run first, and the counter of 2 brings no
    // second pass, unlike in a cycle.
    EXPECT_EQ(steuerung->aufrufe, (QStringList{"hole", "lade(true)", "klima", "statistik"}));
}

TEST_F(Start, LongPauseResetsWorkingData) {
    startMitPause(61);
    const auto a = DBservice::lies<Arbeitsdaten>(sammlungen::ArbeitsdatenDB);
    EXPECT_EQ(a.befehlLadenSart, 0);
    EXPECT_FALSE(a.batteryHoleFehler);
    EXPECT_EQ(DBservice::lies<Logging>(sammlungen::LoggingDB).verbindungen.first(),
              "10.03 12:00 Programmneustart. Programm war Länger als 60 min aus");
}

TEST_F(Start, ChargeLimitIsForcedToAPreset) {
    Config c = Config::create();
    c.ladebegrenzung = 83;
    DBservice::schreibe(sammlungen::ConfigDB, c);
    startMitPause(1);
    // 83 is corrected in memory and in the store; 97 below is accepted as it is.
    EXPECT_EQ(globals::config->ladebegrenzung, 80);
    EXPECT_EQ(DBservice::lies<Config>(sammlungen::ConfigDB).ladebegrenzung, 80);

    c.ladebegrenzung = 97;
    DBservice::schreibe(sammlungen::ConfigDB, c);
    startMitPause(1);
    EXPECT_EQ(DBservice::lies<Config>(sammlungen::ConfigDB).ladebegrenzung, 97);
}

TEST_F(Start, ServerUseSkipsTheEvaluation) {
    ConfigProxyServer p = ConfigProxyServer::create();
    p.proxyBenutzen = true;
    DBservice::schreibe(sammlungen::ConfigServerDB, p);
    startMitPause(1);
    // Not even the dry run reaches the controller when the proxy server is in use.
    EXPECT_TRUE(steuerung->aufrufe.isEmpty());
}

// A cycle that waits for program time, so that minutes pass while it runs.
class Takt : public KelvaroTest {
  protected:
    // The caller owns the ticker and must keep the pointer for as long as cycles are expected.
    std::unique_ptr<MinutenTakt> takt(std::function<QCoro::Task<>()> zyklus) {
        return cronJob(QStringLiteral("*/1 * * * *"), std::move(zyklus));
    }
};

TEST_F(Takt, FiresAtEveryFullMinute) {
    std::vector<QDateTime> laeufe;
    auto t = takt([&]() -> QCoro::Task<> {
        laeufe.push_back(jetzt());
        co_return;
    });
    uhr().vorstellen(30);
    EXPECT_TRUE(laeufe.empty());
    // The clock now stands at 330 seconds. The minutes 60 to 300 have fired, the one at 360 has
    // not.
    uhr().vorstellen(5 * 60);
    ASSERT_EQ(laeufe.size(), 5u);
    EXPECT_EQ(laeufe[0], start().addSecs(60));
    EXPECT_EQ(laeufe[4], start().addSecs(300));
}

TEST_F(Takt, NeverOverlapsAndCatchesUpOnce) {
    int laufend = 0;
    int hoechstens = 0;
    std::vector<QDateTime> laeufe;
    auto t = takt([&]() -> QCoro::Task<> {
        ++laufend;
        hoechstens = std::max(hoechstens, laufend);
        laeufe.push_back(jetzt());
        if (laeufe.size() == 1) {
            // Waiting moves program time itself. The cycle begun at 60 ends at 260, and the
            // minutes 120, 180 and 240 are made up for by one extra cycle at 260.
            co_await uhr().warte(200);  // three more minutes fall due meanwhile
        }
        --laufend;
    });
    uhr().vorstellen(60);
    ASSERT_EQ(laeufe.size(), 2u) << "one extra cycle right after the long one";
    EXPECT_EQ(laeufe[1], start().addSecs(260));
    EXPECT_EQ(hoechstens, 1);
    // The catch-up does not shift the schedule: the next cycle runs at the full minute 300.
    uhr().stelle(start().addSecs(300));
    EXPECT_EQ(laeufe.size(), 3u);
}

TEST_F(Takt, ErrorsEndOnlyTheirCycle) {
    int laeufe = 0;
    auto t = takt([&]() -> QCoro::Task<> {
        ++laeufe;
        throw std::runtime_error("Cloud weg");
        // Never reached, but it makes the lambda a coroutine. Without it the exception would leave
        // the call itself instead of travelling through the task.
        co_return;
    });
    uhr().vorstellen(3 * 60);
    EXPECT_EQ(laeufe, 3);
    // A failed cycle must not remain marked as running, or the following minutes would be held
    // back.
    EXPECT_FALSE(t->laeuft());
}

TEST_F(Takt, RefusedScheduleMeansNoCycle) {
    // Has to exist before the calls whose output it captures.
    Mitschnitt mitschnitt;
    EXPECT_EQ(cronJob(QStringLiteral("*/0 * * * *"), [] { return QCoro::Task<>(); }), nullptr);
    EXPECT_EQ(cronJob(QStringLiteral("jede Minute"), [] { return QCoro::Task<>(); }), nullptr);
    EXPECT_EQ(mitschnitt.ende(), "Cron-Error\nCron-Error\n");
}

TEST_F(Takt, ScheduleTexts) {
    // Minutes 15 and 45 of the hours 7 and 8, Monday to Friday. From Tuesday noon the next time is
    // Wednesday 07:15. Friday 08:45 is itself the last slot of the week, and since the search
    // looks strictly later, it gives Monday 07:15.
    const auto plan = Zeitplan::lies(QStringLiteral("15,45 7-8 * * 1-5"));
    ASSERT_TRUE(plan);
    // 10 March 2026 is a Tuesday.
    EXPECT_EQ(plan->naechster(start()), QDateTime(QDate(2026, 3, 11), QTime(7, 15)));
    EXPECT_EQ(plan->naechster(QDateTime(QDate(2026, 3, 13), QTime(8, 45))),
              QDateTime(QDate(2026, 3, 16), QTime(7, 15)));
    // In order: a missing field, a minute and an hour just above their ranges, a reversed range
    // and a field that is not a number.
    for (const char* falsch : {"* * * *", "60 * * * *", "* 24 * * *", "5-1 * * * *", "a * * * *"}) {
        EXPECT_FALSE(Zeitplan::lies(QString::fromLatin1(falsch))) << falsch;
    }
}

TEST_F(Takt, BackgroundTaskOnlyReportsFinished) {
    QString gemeldet;
    backgroundFetchHeadlessTask(QStringLiteral("com.kelvaro.fetch"),
                                [&](const QString& id) { gemeldet = id; });
    // The callback has already run when the call returns; nothing is awaited here.
    EXPECT_EQ(gemeldet, "com.kelvaro.fetch");
}

}  // namespace
