/*
 * Drives the charge, climate and statistics evaluations in-process and checks what comes out: the
 * result, the commands recorded in the simulator's journal, the log lines and the saved documents.
 * The tests share the mutable objects in `globals`, so a case is built by resetting them, changing
 * a few fields, running one evaluation and then comparing memory, database and journal. The order
 * matters: the reset replaces whole objects, so changes to a case must come after it. Evaluation
 * objects are created anew for each call, which leaves `globals` and the database as the carriers
 * of state between calls. The consumption tests at the end build on a different fixture and set
 * mileage and battery level by hand.
 */
#include <gtest/gtest.h>
#include <QElapsedTimer>

#include "cloud/daciabefehle.h"
#include "cloudumgebung.h"
#include "control/auswertungen.h"
#include "control/lademanagement.h"
#include "control/statistiksetzen.h"
#include "cycle/sequenzen.h"
#include "szenarioumgebung.h"

using carsim::Endpoint;
using carsim::Fault;

namespace {

// The charge evaluation and its rules against the simulator: which command
// reaches the car, what the evaluation answers and what it logs.
class Regeln : public CloudTest {
  protected:
    // Logs in before calling neu(), because neu() empties the journal and the log; the traffic of
    // the login then does not show up in what a test counts.
    void SetUp() override {
        CloudTest::SetUp();
        ASSERT_EQ(warte(DaciaBefehle().anmeldung()), "ok");
        neu();
    }

    // A fresh situation: plugged in at 50 %, not charging, limit 80, no programme.
    void neu() {
        // Replaces the three shared objects instead of resetting single fields, so nothing a
        // previous case set in them survives. Anything a case wants to preset there has to be
        // written after this call.
        globals::config.set(Config::create());
        globals::arbeitsdaten.set(Arbeitsdaten::create());
        LadeKlimaKonfig k = LadeKlimaKonfig::create();
        // Equal to the level reported below, so a fresh situation shows no rise in level. A case
        // that reports another level with batterie() is still compared with 50.
        k.letzterBatteriewert = 50;
        globals::ladeKlimaKonfig.set(k);
        globals::autoInfos->batteryStatus = BatteryStatus{jetzt(), 50, 120, 1, 0.0, 300};
        globals::autoInfos->cockpit.totalMileage = 12345;
        globals::logging->verbindungen.clear();
        sim->clearJournal();
        sim->clearFaults();
    }

  public:
    // Overwrites the complete battery status, so of several calls in one case the last one counts.
    // `rest` is the car's own estimate in minutes until full. The previous level and previous
    // status in `ladeKlimaKonfig` stay as they were.
    void batterie(int stand, int stecker, double status, int rest = 300) {
        globals::autoInfos->batteryStatus =
            BatteryStatus{jetzt(), stand, 120, stecker, status, rest};
    }
    // Sets the current and the previous status both to 1.0, so the car counts as charging because
    // of the value itself and not because the value changed.
    void laedt(int stand) {
        batterie(stand, 1, 1.0);
        globals::ladeKlimaKonfig->letzterChargingStatus = 1.0;
    }
    // The time is relative to the test's current time: a negative value lies in the past, 0 is
    // exactly now.
    void programm(LadeProgrammArt art, qint64 inSekunden) {
        globals::ladeKlimaKonfig->ladeProgrammArt = art;
        globals::ladeKlimaKonfig->ladenDatumZeit = jetzt().addSecs(inSekunden);
    }

  protected:
    // Waits until the evaluation has finished, so its result and its changes to `globals` can be
    // checked right after. With `false` it is a dry run: the state is evaluated and saved, but no
    // command is sent.
    bool auswerten(bool ausfuehren = true) {
        return warte(Auswertungen().auswertungLademanagement(ausfuehren));
    }
    // The actions of the charge commands the car received.
    QStringList befehle() const {
        // Reads the action from the JSON body the simulator received, in journal order. The
        // journal is not emptied here, so the list covers everything since the last clearing.
        QStringList a;
        for (const auto& e : sim->journal().of(Endpoint::ChargeCommand)) {
            a << QString::fromStdString(
                Json::parse(e.body.toStdString())["data"]["attributes"]["action"]);
        }
        return a;
    }
    QString letzteZeile() const { return eintraege().isEmpty() ? QString() : eintraege().last(); }
};

// Each row is evaluated twice from the same start, once for real and once as a dry run. The
// returned value must be the same both times, while commands and the rule's log line are expected
// from the real run alone.
TEST_F(Regeln, DecisionTable) {
    struct Fall {
        const char* name;
        // Runs after neu(), so a row states just what differs from the fresh situation.
        std::function<void(Regeln&)> lage;
        // Not the same as "a command was sent": the row for charging too early before a start-at
        // programme expects a pause and still `false`.
        bool ergebnis;
        QStringList befehle;
        const char* zeile;  // the rule's log line, or null for none
    };
    const qint64 h = 3600;
    const Fall faelle[] = {
        {"unplugged", [](Regeln& t) { t.batterie(50, 0, 0.0); }, false, {}, nullptr},
        {"unplugged beats stop and programme",
         [h](Regeln& t) {
             t.batterie(50, 0, 0.0);
             globals::ladeKlimaKonfig->stop = true;
             t.programm(LadeProgrammArt::Beginnen_am, -h);
         },
         false,
         {},
         nullptr},
        {"plug status 3 after four vain starts",
         [](Regeln& t) {
             // With the flag set, plug status 3 is handled like an unplugged car: no start goes
             // out, although automatic start is on.
             t.batterie(50, 3, 0.0);
             globals::arbeitsdaten->plugin3Fehler = true;
         },
         false,
         {},
         nullptr},
        {"flag cleared when plugged normally",
         [](Regeln& t) {
             // The same flag with plug status 1 must not hold the start back.
             t.batterie(50, 1, 0.0);
             globals::arbeitsdaten->plugin3Fehler = true;
         },
         true,
         {"resume"},
         "unterSchwellwertKeinProgrammNichtLaden:start 0"},
        {"stop has taken effect",
         [](Regeln&) { globals::ladeKlimaKonfig->stop = true; },
         false,
         {},
         "unter schwellert kein Laden stop"},
        {"no programme, start always",
         [](Regeln&) {},
         true,
         {"resume"},
         "unterSchwellwertKeinProgrammNichtLaden:start 0"},
        {"no programme, no automatic start",
         [](Regeln&) { globals::config->ladestartImmerAktiv = false; },
         false,
         {},
         nullptr},
        {"start-at due",
         [](Regeln& t) { t.programm(LadeProgrammArt::Beginnen_am, -60); },
         true,
         {"resume"},
         "unterSchwellwertProgrammAbNichtLaden:start 0"},
        {"start-at due this very instant",
         [](Regeln& t) { t.programm(LadeProgrammArt::Beginnen_am, 0); },
         true,
         {"resume"},
         "unterSchwellwertProgrammAbNichtLaden:start 0"},
        {"start-at later",
         [h](Regeln& t) { t.programm(LadeProgrammArt::Beginnen_am, 2 * h); },
         false,
         {},
         nullptr},
        {"stop while charging",
         [](Regeln& t) {
             // At 60 % the limit of 80 is not reached, so the pause comes from `stop` alone. It
             // shares its log line with the rule for reaching the limit.
             t.laedt(60);
             globals::ladeKlimaKonfig->stop = true;
         },
         true,
         {"pause"},
         "ueberSchwellwertLadenOderSofortStopp:stop 0"},
        {"charging without programme", [](Regeln& t) { t.laedt(60); }, false, {}, nullptr},
        {"start-at: charging too early",
         [h](Regeln& t) {
             // The programme begins in two hours but the car already charges, so it is paused. The
             // result is `false` here, unlike for the other pauses in this table.
             t.laedt(60);
             t.programm(LadeProgrammArt::Beginnen_am, 2 * h);
         },
         false,
         {"pause"},
         "unterSchwellwertProgrammAbLaden:stop 0"},
        // Ready-by with 180 minutes to the limit (50 % -> 80 %, 300 min to full) and a margin
        // of 60.
        {"ready-by in 10 h, not charging: wait",
         [h](Regeln& t) { t.programm(LadeProgrammArt::Beenden_am, 10 * h); },
         false,
         {},
         nullptr},
        {"ready-by in 10 h, car reports no remaining time: start",
         [h](Regeln& t) {
             // With a remaining time of 0 no charging duration can be worked out. The evaluation
             // then starts at once, although ten hours are left, rather than wait on an unknown
             // duration.
             t.batterie(50, 1, 0.0, 0);
             t.programm(LadeProgrammArt::Beenden_am, 10 * h);
         },
         true,
         {"resume"},
         "unterSchwellwertProgrammBisNichtLaden:start 0"},
        {"ready-by in 3 h, not charging: start",
         [h](Regeln& t) { t.programm(LadeProgrammArt::Beenden_am, 3 * h); },
         true,
         {"resume"},
         "unterSchwellwertProgrammBisNichtLaden:start 0"},
        {"ready-by in 10 h, charging: pause",
         [h](Regeln& t) {
             // 600 minutes are left and 180 + 60 = 240 are needed, so the charge can be
             // interrupted and resumed later.
             t.laedt(50);
             t.batterie(50, 1, 1.0, 300);
             t.programm(LadeProgrammArt::Beenden_am, 10 * h);
         },
         true,
         {"pause"},
         "unterSchwellwertProgrammBisLaden:stop 0"},
        {"ready-by in 3 h, charging: keep charging",
         [h](Regeln& t) {
             // 180 minutes are left, less than the 240 needed, so the charge goes on. The rule
             // still writes a line, without a counter because no command belongs to it.
             t.laedt(50);
             t.programm(LadeProgrammArt::Beenden_am, 3 * h);
         },
         false,
         {},
         "unterSchwellwertProgrammBisLaden"},
        {"X % stage: 60 below 80 starts at once",
         [h](Regeln& t) {
             // The limit is raised to 90 so that the 80 % stage lies below it and the two can be
             // told apart. Below the stage the programme's time plays no part: charging starts
             // although ten hours are left.
             t.batterie(60, 1, 0.0);
             globals::config->ladebegrenzung = 90;
             t.programm(LadeProgrammArt::Beenden80_am, 10 * h);
         },
         true,
         {"resume"},
         "unterSchwellwertProgrammBis80NichtLaden 0"},
        {"X % stage reached while charging: no timing test",
         [h](Regeln& t) {
             // By the same proportion as above, 80 % to 90 % takes 300 * 10 / 20 = 150 minutes,
             // with the margin 210. Against 600 minutes that would call for a pause, so the
             // missing command shows that timing is not tested here.
             t.laedt(80);
             globals::config->ladebegrenzung = 90;
             t.programm(LadeProgrammArt::Beenden80_am, 10 * h);
         },
         false,
         {},
         "unterSchwellwertProgrammBis80Laden"},
        {"X % reached, not charging: timing decides",
         [h](Regeln& t) {
             // Same level and programme, but not charging: now the 210 minutes are compared with
             // the 600 left, and the car waits.
             t.batterie(80, 1, 0.0);
             globals::config->ladebegrenzung = 90;
             t.programm(LadeProgrammArt::Beenden80_am, 10 * h);
         },
         false,
         {},
         nullptr},
        {"limit reached while charging",
         [](Regeln& t) { t.laedt(80); },
         true,
         {"pause"},
         "ueberSchwellwertLadenOderSofortStopp:stop 0"},
        {"at the limit, not charging",
         [](Regeln& t) { t.batterie(85, 1, 0.0); },
         false,
         {},
         nullptr},
        {"100 % limit left to the car",
         [](Regeln& t) {
             // At a limit of 100 no pause is sent, even though level and limit are equal. The next
             // row switches `app100PAbschaltung` on and gets the pause.
             t.laedt(100);
             globals::config->ladebegrenzung = 100;
         },
         false,
         {},
         nullptr},
        {"100 % limit stopped by the app",
         [](Regeln& t) {
             t.laedt(100);
             globals::config->ladebegrenzung = 100;
             globals::config->app100PAbschaltung = true;
         },
         true,
         {"pause"},
         "ueberSchwellwertLadenOderSofortStopp:stop 0"},
        {"limit for programmes only",
         [](Regeln& t) {
             // 82 % is above the limit of 80, but without a programme the limit does not apply
             // under this setting.
             t.laedt(82);
             globals::config->ladegrenzeImmerAktiv = false;
         },
         false,
         {},
         nullptr},
        {"limit for programmes only, but stop requested",
         [](Regeln& t) {
             // A requested stop pauses the car regardless of whether the limit applies.
             t.laedt(82);
             globals::config->ladegrenzeImmerAktiv = false;
             globals::ladeKlimaKonfig->stop = true;
         },
         true,
         {"pause"},
         "ueberSchwellwertLadenOderSofortStopp:stop 0"},
    };
    for (const Fall& f : faelle) {
        for (const bool ausfuehren : {true, false}) {
            SCOPED_TRACE(testing::Message() << f.name << (ausfuehren ? "" : " (dry run)"));
            // Has to be inside the inner loop: the real run changes counters and flags, and the
            // dry run must not start from those.
            neu();
            f.lage(*this);
            EXPECT_EQ(auswerten(ausfuehren), f.ergebnis);
            // A dry run sends nothing and writes no command line.
            EXPECT_EQ(befehle(), ausfuehren ? f.befehle : QStringList());
            QCoreApplication::processEvents();  // lines written without waiting
            if (ausfuehren && f.zeile != nullptr) {
                EXPECT_TRUE(eintraege().contains(QString::fromUtf8(f.zeile)))
                    << eintraege().join(" | ").toStdString();
            }
            if (!ausfuehren || f.zeile == nullptr) {
                for (const QString& zeile : eintraege()) {
                    // Three forms of command lines: "Laden " as in a failed command, ":st" for the
                    // endings ":start" and ":stop", and the line of the 80 % stage, which has
                    // neither. Other lines, such as "unterSchwellwertProgrammBisLaden", may appear
                    // in a dry run and are let through.
                    EXPECT_FALSE(
                        zeile.startsWith(QLatin1String("Laden ")) ||
                        zeile.contains(QLatin1String(":st")) ||
                        zeile.startsWith(QLatin1String("unterSchwellwertProgrammBis80NichtLaden ")))
                        << zeile.toStdString();
                }
            }
        }
    }
}

// Charging requires a plugged-in car and a status other than 0, plus one of three signs: the
// status is 1.0, it differs from the previous one, or the level is above a previous level that is
// not 0. The rows vary one of these at a time.
TEST_F(Regeln, ChargingDetection) {
    struct Fall {
        int stand, stecker;
        double status, vorherStatus;
        int vorherStand;
        bool laedt;
    };
    const Fall faelle[] = {
        {50, 1, 0.6, 0.6, 50, false},  // same value, level unchanged
        {50, 1, 1.0, 1.0, 50, true},   // 1.0 means charging
        {50, 1, 0.6, 0.3, 50, true},   // the value changed
        {55, 1, 0.6, 0.6, 50, true},   // the level rose
        {55, 1, 0.6, 0.6, 0, false},   // a previous level of 0 was never set
        {55, 0, 1.0, 0.0, 50, false},  // not plugged in
        {55, 1, 0.0, 1.0, 50, false},  // status 0
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(testing::Message() << f.stand << "/" << f.stecker << "/" << f.status);
        neu();
        // Without automatic start and without a programme no rule has anything to do at these
        // levels, so the counters below change through the detection alone.
        globals::config->ladestartImmerAktiv = false;
        batterie(f.stand, f.stecker, f.status);
        globals::ladeKlimaKonfig->letzterChargingStatus = f.vorherStatus;
        globals::ladeKlimaKonfig->letzterBatteriewert = f.vorherStand;
        // Both counters start at a value other than 0, so that a reset can be seen.
        globals::arbeitsdaten->befehlLadenSart = 2;
        globals::arbeitsdaten->befehlLadenStopp = 2;
        auswerten(false);
        // Read from the database and not from `globals`, which also checks that a dry run saves
        // its findings.
        const auto k = DBservice::lies<LadeKlimaKonfig>(sammlungen::LadeKlimaKonfigDB);
        const auto a = DBservice::lies<Arbeitsdaten>(sammlungen::ArbeitsdatenDB);
        EXPECT_EQ(k.charging, f.laedt);
        // A start has taken effect once it charges; a stop once it does not; unplugged clears both.
        EXPECT_EQ(a.befehlLadenSart, f.laedt || f.stecker == 0 ? 0 : 2);
        EXPECT_EQ(a.befehlLadenStopp, f.laedt ? 2 : 0);
        // The mileage is recorded while the car is not charging. During a charge the field keeps
        // the 0 of the fresh configuration.
        EXPECT_EQ(k.letzterKmstand, f.laedt ? 0 : 12345);
    }
}

// The 100 % flags go back when the car does not charge short of 100 %, and when
// it charges below the limit; a full car, or a charge at the limit, keeps them.
TEST_F(Regeln, HundredPercentFlagsGoBackOnlyShortOfFullOrBelowTheLimit) {
    struct Fall {
        const char* name;
        std::function<void(Regeln&)> lage;
        // True if both flags must be cleared, hence the negation in the checks.
        bool zurueck;
    };
    const Fall faelle[] = {
        {"not charging at 50 %", [](Regeln&) {}, true},
        {"not charging at 99 %", [](Regeln& t) { t.batterie(99, 1, 0.0); }, true},
        {"unplugged at 50 %", [](Regeln& t) { t.batterie(50, 0, 0.0); }, true},
        {"not charging at 100 %", [](Regeln& t) { t.batterie(100, 1, 0.0); }, false},
        {"unplugged at 100 %", [](Regeln& t) { t.batterie(100, 0, 0.0); }, false},
        {"charging below the limit", [](Regeln& t) { t.laedt(60); }, true},
        {"charging at the limit", [](Regeln& t) { t.laedt(80); }, false},
        {"charging above the limit", [](Regeln& t) { t.laedt(90); }, false},
        {"charging at 100 %, limit 100",
         [](Regeln& t) {
             t.laedt(100);
             globals::config->ladebegrenzung = 100;
         },
         false},
    };
    for (const Fall& f : faelle) {
        for (const bool ausfuehren : {false, true}) {
            SCOPED_TRACE(testing::Message() << f.name << (ausfuehren ? "" : " (dry run)"));
            neu();
            f.lage(*this);
            // The flags are set after neu(), which replaces the object that holds them.
            globals::arbeitsdaten->prozent100Fehler = true;
            globals::arbeitsdaten->klimastart100ProzentGestartet = true;
            auswerten(ausfuehren);
            const auto gespeichert = DBservice::lies<Arbeitsdaten>(sammlungen::ArbeitsdatenDB);
            const Arbeitsdaten* registry = globals::arbeitsdaten.get().get();
            // Memory and database are both checked, since a flag cleared in one of them alone
            // would come back or be lost at the next load.
            for (const Arbeitsdaten* a : {registry, &gespeichert}) {
                EXPECT_EQ(a->prozent100Fehler, !f.zurueck);
                EXPECT_EQ(a->klimastart100ProzentGestartet, !f.zurueck);
            }
        }
    }
}

// `ladeprozessGestartet` marks a programme's charge as begun: every start a
// rule sends sets it, a ready-by start that would finish too early clears it.
TEST_F(Regeln, StartsMarkTheChargeAsBegun) {
    struct Fall {
        const char* name;
        std::function<void(Regeln&)> lage;
        // The flag before the evaluation, whether commands may be sent, and the flag afterwards.
        bool vorher, ausfuehren, danach;
        QStringList befehle;
    };
    const qint64 h = 3600;
    // Builds the setup for a ready-by programme at 50 %. 240 minutes are needed including the
    // margin, so 10 hours (600 minutes) is too early and 3 hours (180) is time to start. A `rest`
    // of 0 leads to a start whatever the hours. The values are captured by copy because the
    // returned function is called long after this one has ended.
    auto bereitBis = [h](qint64 stunden, int rest = 300) {
        return [h, stunden, rest](Regeln& t) {
            t.batterie(50, 1, 0.0, rest);
            t.programm(LadeProgrammArt::Beenden_am, stunden * h);
        };
    };
    const Fall faelle[] = {
        {"no programme", [](Regeln&) {}, false, true, true, {"resume"}},
        {"start-at due",
         [](Regeln& t) { t.programm(LadeProgrammArt::Beginnen_am, -60); },
         false,
         true,
         true,
         {"resume"}},
        {"start-at not yet due",
         [h](Regeln& t) { t.programm(LadeProgrammArt::Beginnen_am, 2 * h); },
         false,
         true,
         false,
         {}},
        {"ready-by: starting now would finish too early", bereitBis(10), true, true, false, {}},
        {"ready-by: too early, dry run", bereitBis(10), true, false, false, {}},
        {"ready-by: too early, but the car reports no remaining time",
         bereitBis(10, 0),
         true,
         true,
         true,
         {"resume"}},
        {"ready-by: time to start", bereitBis(3), false, true, true, {"resume"}},
        {"ready-by, X % stage first",
         [h](Regeln& t) {
             // 60 % is below the 80 % stage, so the start is sent without a timing test and sets
             // the flag although ten hours are left.
             t.batterie(60, 1, 0.0);
             globals::config->ladebegrenzung = 90;
             t.programm(LadeProgrammArt::Beenden80_am, 10 * h);
         },
         false,
         true,
         true,
         {"resume"}},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        neu();
        f.lage(*this);
        globals::ladeKlimaKonfig->ladeprozessGestartet = f.vorher;
        auswerten(f.ausfuehren);
        EXPECT_EQ(globals::ladeKlimaKonfig->ladeprozessGestartet, f.danach);
        EXPECT_EQ(befehle(), f.befehle);
    }
}

// The car charges at its limit while the programme's time is an hour past, so the evaluation sends
// a stop and settles the programme. A one-off programme is removed; a daily one moves on by a day
// if its charge had begun and otherwise keeps its time.
TEST_F(Regeln, ProgrammesEndOrMoveOn) {
    struct Fall {
        bool taeglich, gestartet;
        LadeProgrammArt danach;
        // Expected shift of the programme's time in seconds.
        qint64 verschoben;
    };
    const Fall faelle[] = {
        {false, true, LadeProgrammArt::Kein_Programm, 0},
        {true, true, LadeProgrammArt::Beenden_am, 24 * 3600},
        {true, false, LadeProgrammArt::Beenden_am, 0},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(testing::Message() << f.taeglich << f.gestartet);
        neu();
        laedt(80);
        programm(LadeProgrammArt::Beenden_am, -3600);
        // Kept before the evaluation as the reference for the shift. For the begun daily programme
        // the time goes from one hour ago to 23 hours ahead, a difference of 86400 seconds.
        const QDateTime t = globals::ladeKlimaKonfig->ladenDatumZeit;
        globals::ladeKlimaKonfig->wiederholungLadeprogramm = f.taeglich;
        globals::ladeKlimaKonfig->ladeprozessGestartet = f.gestartet;
        EXPECT_TRUE(auswerten());
        const auto k = DBservice::lies<LadeKlimaKonfig>(sammlungen::LadeKlimaKonfigDB);
        EXPECT_EQ(k.ladeProgrammArt, f.danach);
        EXPECT_EQ(t.secsTo(k.ladenDatumZeit), f.verschoben);
        // Cleared in all three cases, so the next programme does not start out marked as begun.
        EXPECT_FALSE(k.ladeprozessGestartet);
    }

    // Unplugged: a one-off programme expires after its time plus the margin, a daily one stays.
    for (const bool taeglich : {false, true}) {
        // One minute on either side of the 60-minute margin: at 59 minutes the one-off programme
        // is still there, at 61 it is gone. The evaluation is a dry run, so expiry does not depend
        // on commands being allowed.
        for (const qint64 vorSekunden : {59 * 60, 61 * 60}) {
            neu();
            batterie(50, 0, 0.0);
            programm(LadeProgrammArt::Beenden_am, -vorSekunden);
            globals::ladeKlimaKonfig->wiederholungLadeprogramm = taeglich;
            auswerten(false);
            const bool abgelaufen = !taeglich && vorSekunden > 60 * 60;
            EXPECT_EQ(globals::ladeKlimaKonfig->ladeProgrammArt,
                      abgelaufen ? LadeProgrammArt::Kein_Programm : LadeProgrammArt::Beenden_am)
                << taeglich << " " << vorSekunden;
        }
    }
}

// Two evaluations in a row must leave one log line: the first finds the charge not yet marked and
// marks it, the second has nothing new to report.
TEST_F(Regeln, DryRunStillMarksAStartedCharge) {
    laedt(50);
    programm(LadeProgrammArt::Beenden_am, 3 * 3600);
    auswerten(false);
    auswerten(false);
    EXPECT_TRUE(
        DBservice::lies<LadeKlimaKonfig>(sammlungen::LadeKlimaKonfigDB).ladeprozessGestartet);
    EXPECT_EQ(eintraege(), QStringList{"unterSchwellwertProgrammBisLaden"});
    EXPECT_TRUE(befehle().isEmpty());
}

// The line is written with the count of starts so far (2), and the counter goes to 3 with the
// command. Whoever reads the log sees 0 for a first attempt.
TEST_F(Regeln, CounterInLogLinesIsTheOneBeforeTheCommand) {
    globals::arbeitsdaten->befehlLadenSart = 2;
    auswerten();
    EXPECT_EQ(eintraege().value(0), "unterSchwellwertKeinProgrammNichtLaden:start 2");
    EXPECT_EQ(globals::arbeitsdaten->befehlLadenSart, 3);
}

// 81 % is above the limit, so a pause is due and the simulator refuses it. The evaluation still
// answers `true` and counts the attempt, because its result tells that a command was due, not that
// it succeeded.
TEST_F(Regeln, CommandFailureStillCountsAsActing) {
    sim->inject(Endpoint::ChargeCommand, Fault::refuse(400));
    laedt(81);
    EXPECT_TRUE(auswerten());
    EXPECT_EQ(eintraege().last(), "Laden stop Fehler 1 1.0");
    EXPECT_EQ(globals::arbeitsdaten->befehlLadenStopp, 1);
}

// Charge now from outside: the cycle that takes the request sends the start,
// although the last query is recent and no query is due by time.
class SofortLaden : public Regeln {
  protected:
    // Runs one complete cycle and returns when it has ended; `stumm` stays in scope for the whole
    // run.
    void zyklus() {
        szenario::Stumm stumm;
        warte(ablauf());
    }
};

TEST_F(SofortLaden, AnExternalStartGoesOutInTheCycleThatTakesIt) {
    // Without automatic start a command can come from the external request alone.
    globals::config->ladestartImmerAktiv = false;
    globals::ladeKlimaKonfig->externErlaubt = true;
    // An hour since the last query makes one due, so the first cycle asks the car for its battery
    // status. This gives the second cycle a recent query to start from.
    globals::ladeKlimaKonfig->letzteAbfrage = jetzt().addSecs(-3600);
    szenario::speichere({"config", "ladeKlimaKonfig", "daciaAnmeldedaten", "arbeitsdaten"});
    zyklus();
    ASSERT_EQ(sim->journal().count(Endpoint::Battery), 1);
    EXPECT_TRUE(befehle().isEmpty());

    // One minute after that query, the next one is not yet due by time.
    uhr().vorstellen(60);
    const QDateTime minute = jetzt();
    // Written straight into the database as a document, the way a request from outside arrives,
    // and not through `globals`.
    DBservice::schreibeText(sammlungen::ExternDB,
                            Json{{"id", 1}, {"ladenStart", true}, {"ladenStop", false}}.dump());
    zyklus();
    EXPECT_EQ(befehle(), QStringList{"resume"});
    ASSERT_FALSE(sim->journal().of(Endpoint::ChargeCommand).empty());
    // The command carries the time noted before the cycle, so it was sent in this cycle and not
    // put off to a later one.
    EXPECT_EQ(sim->journal().of(Endpoint::ChargeCommand).front().time, minute);
    const auto k = DBservice::lies<LadeKlimaKonfig>(sammlungen::LadeKlimaKonfigDB);
    // The request is turned into a start-at programme that is already marked as begun. In the
    // stored document `ladenStart` goes back to false, so a later cycle does not take the same
    // request again.
    EXPECT_EQ(k.ladeProgrammArt, LadeProgrammArt::Beginnen_am);
    EXPECT_TRUE(k.ladeprozessGestartet);
    EXPECT_EQ(Json::parse(*DBservice::leseText(sammlungen::ExternDB))["ladenStart"], false);
}

class Klima : public Regeln {
  protected:
    void klimaAuswerten() { warte(Auswertungen().auswertungKlimamanagement()); }
    // Programmed starts are sent without waiting: give them real time to arrive.
    int klimaBefehle(int erwartet) const {
        // Measures real time, since the test clock moves only when a test sets it. The local name
        // hides the fixture's uhr() inside this method.
        QElapsedTimer uhr;
        uhr.start();
        while (sim->journal().count(Endpoint::HvacCommand) < erwartet && uhr.elapsed() < 5000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        return sim->journal().count(Endpoint::HvacCommand);
    }
};

// An accepted start clears the request and leaves the counter at 0. A refused one keeps the
// request, so each following evaluation tries again.
TEST_F(Klima, ImmediateStartStaysPendingUntilAccepted) {
    globals::ladeKlimaKonfig->klimaSofortStarten = true;
    klimaAuswerten();
    EXPECT_FALSE(globals::ladeKlimaKonfig->klimaSofortStarten);
    EXPECT_EQ(globals::arbeitsdaten->befehlKlimaStart, 0);
    EXPECT_EQ(klimaBefehle(1), 1);

    neu();
    // Must follow neu(), which removes injected faults.
    sim->inject(Endpoint::HvacCommand, Fault::refuse(500));
    globals::ladeKlimaKonfig->klimaSofortStarten = true;
    std::vector<int> zaehler;
    for (int i = 0; i < 4; ++i) {
        uhr().vorstellen(60);
        klimaAuswerten();
        zaehler.push_back(globals::arbeitsdaten->befehlKlimaStart);
        EXPECT_TRUE(globals::ladeKlimaKonfig->klimaSofortStarten);
    }
    // Three refusals are counted, and the fourth evaluation sets the counter back to 0 and logs
    // the deletion. The request itself stays pending throughout, as the loop checks.
    EXPECT_EQ(zaehler, (std::vector<int>{1, 2, 3, 0}));
    EXPECT_TRUE(eintraege().contains("Befehl Klima Start gelöscht"));
}

TEST_F(Klima, Programmes) {
    // Daily, due yesterday at 07:00, evaluated today at 07:30: two catch-up starts.
    uhr().stelle(QDateTime(QDate(2026, 3, 11), QTime(7, 30)));
    globals::ladeKlimaKonfig->klimaProgramm = KlimaProgramm::Beginnen_am;
    globals::ladeKlimaKonfig->wiederholungKlimaprogramm = true;
    globals::ladeKlimaKonfig->klimaDatumZeit = QDateTime(QDate(2026, 3, 10), QTime(7, 0));
    // Left over from earlier attempts; the programmed start must set it back to 0, in the database
    // too.
    globals::arbeitsdaten->befehlKlimaStart = 2;
    klimaAuswerten();
    EXPECT_EQ(globals::ladeKlimaKonfig->klimaDatumZeit, QDateTime(QDate(2026, 3, 11), QTime(7, 0)));
    EXPECT_EQ(DBservice::lies<Arbeitsdaten>(sammlungen::ArbeitsdatenDB).befehlKlimaStart, 0);
    klimaAuswerten();
    EXPECT_EQ(globals::ladeKlimaKonfig->klimaDatumZeit, QDateTime(QDate(2026, 3, 12), QTime(7, 0)));
    klimaAuswerten();  // not due again
    EXPECT_EQ(klimaBefehle(3), 2);

    // One-off: one start, then no programme.
    globals::ladeKlimaKonfig->wiederholungKlimaprogramm = false;
    globals::ladeKlimaKonfig->klimaDatumZeit = jetzt().addSecs(-60);
    klimaAuswerten();
    // The second evaluation shows that the finished one-off programme does not start again.
    klimaAuswerten();
    EXPECT_EQ(DBservice::lies<LadeKlimaKonfig>(sammlungen::LadeKlimaKonfigDB).klimaProgramm,
              KlimaProgramm::Kein_Programm);
    // The journal was not cleared in between: two daily starts plus this one make three.
    EXPECT_EQ(klimaBefehle(4), 3);
}

class Verbrauch : public KelvaroTest {
  protected:
    // Feeds one measurement into the statistic. The previous level is passed in each time because
    // the statistic compares it with the new one: a rise means charging, and mileage tells whether
    // the car was driven.
    void messung(int km, int stand, int vorher) {
        globals::autoInfos->cockpit.totalMileage = km;
        globals::autoInfos->batteryStatus.batteryLevel = stand;
        globals::ladeKlimaKonfig->letzterBatteriewert = vorher;
        warte(statistikSetzen(globals::statistik.get()));
    }
    // A reference to the shared statistic, so tests can preset fields as well as read them.
    Statistik& s() { return *globals::statistik; }
};

// The expected energies follow from 0.268 per percentage point. Starting from an empty statistic,
// the first level of 40 gives (0 - 40) * 0.268 = -10.72. A previous level of 0 does not count as a
// charge, so no row is added yet.
TEST_F(Verbrauch, WalkThroughOfChargesAndDrives) {
    messung(12000, 40, 0);
    EXPECT_EQ(s().letzterkmStand, 12000);
    EXPECT_EQ(s().gefahreneKmSeitLetzterLadung, 12000);
    EXPECT_NEAR(s().verbrauchSeitLetzterLadung, -10.72, 1e-9);

    // A rise from 40 to 60 opens a new row at the front, ahead of the one a fresh statistic
    // already holds: 20 * 0.268 = 5.36.
    messung(12000, 60, 40);
    ASSERT_EQ(s().fahrtListe.size(), 2u);
    EXPECT_EQ(s().fahrtListe[0].kmStandBeiLadung, 12000);
    EXPECT_EQ(s().fahrtListe[0].gefahreneKmSeitLadung, 12000);
    EXPECT_NEAR(s().fahrtListe[0].geladen, 5.36, 1e-9);
    EXPECT_EQ(s().kmStandLetzteLadung, 12000);
    EXPECT_TRUE(s().isLoading);

    uhr().vorstellen(600);
    // Still the same charge, so the front row grows instead of a second one being added: from 40
    // to 70 is 30 * 0.268 = 8.04, and its date moves to the current time.
    messung(12000, 70, 60);
    EXPECT_EQ(s().akkustandNachLadenBendet, 70);
    EXPECT_NEAR(s().fahrtListe[0].geladen, 8.04, 1e-9);
    EXPECT_EQ(s().fahrtListe[0].datum, jetzt());

    messung(12000, 80, 70);
    // 50 km with a fall from 80 to 72 ends the charge: 8 * 0.268 = 2.144 used, and 2.144 / 50 *
    // 100 = 4.288 per 100 km.
    messung(12050, 72, 80);
    EXPECT_FALSE(s().isLoading);
    EXPECT_NEAR(s().verbrauchSeitLetzterLadung, 2.144, 1e-9);
    EXPECT_NEAR(s().durchschnittsVerbrauchAktuelleLadung100km, 4.288, 1e-9);
    EXPECT_EQ(DBservice::lies<Statistik>(sammlungen::StatistikDB), s());

    // A level fall without driving changes nothing and saves nothing.
    const std::string vorher = *DBservice::leseText(sammlungen::StatistikDB);
    const Statistik davor = s();
    messung(12050, 70, 72);
    EXPECT_EQ(s(), davor);
    // Comparing the raw text shows that the stored document is unchanged to the last character.
    EXPECT_EQ(*DBservice::leseText(sammlungen::StatistikDB), vorher);
}

TEST_F(Verbrauch, KeepsAtMostTheSetNumberOfRowsAndNeverNone) {
    for (int i = 0; i < 20; ++i) {
        s().fahrtListe.push_back(Fahrt{jetzt(), i, 0, 0.0, 0.0});
    }
    // Removes the row a fresh statistic comes with, leaving exactly the twenty numbered 0 to 19.
    // The new charge goes to the front and pushes out number 19, so 18 is last.
    s().fahrtListe.erase(s().fahrtListe.begin());
    messung(0, 60, 40);
    ASSERT_EQ(s().fahrtListe.size(), 20u);
    EXPECT_EQ(s().fahrtListe.back().kmStandBeiLadung, 18);

    globals::config->statistikEintraege = 0;
    // Makes the next rise count as a new charge. The row then holds 10 * 0.268 = 2.68; had the
    // previous charge been continued, it would be 8.04. A setting of 0 entries still keeps this
    // newest row.
    s().isLoading = false;
    messung(0, 70, 60);
    ASSERT_EQ(s().fahrtListe.size(), 1u);
    EXPECT_NEAR(s().fahrtListe[0].geladen, 2.68, 1e-9);
}

// The mileage equals that of the last charge, so the distance to divide by is 0 while 5 points
// were used. The average must then be 0.0, because JSON has no number for infinity and the
// document could not be read back as it was.
TEST_F(Verbrauch, NoDistanceSinceTheChargeGivesZeroConsumption) {
    s().kmStandLetzteLadung = 12000;
    // Ten kilometres below the new mileage, so the measurement counts as a drive and the
    // consumption is worked out at all.
    s().letzterkmStand = 11990;
    s().akkustandNachLadenBendet = 80;
    messung(12000, 75, 80);
    EXPECT_EQ(s().durchschnittsVerbrauchAktuelleLadung100km, 0.0);
    // The stored document reads back instead of resetting the statistic.
    EXPECT_EQ(DBservice::lies<Statistik>(sammlungen::StatistikDB).letzterkmStand, 12000);
}

}  // namespace
