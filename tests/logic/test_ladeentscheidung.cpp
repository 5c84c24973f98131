/*
 * Runs entscheide over a table of situations and compares the rule it picks and its answer on
 * resetting the 100 % flags. Each case starts from one base situation and changes only the fields
 * that matter to it, so neighbouring rows show which field tips the decision. The function gets
 * its whole input in the Ladesituation, so the rows are independent and need no fixture.
 */
#include <gtest/gtest.h>

#include "control/ladeentscheidung.h"

namespace {

using A = LadeProgrammArt;
using R = Laderegel;

// Which rule a situation gets, and whether the 100 % flags go back, without a
// car or a store.
TEST(Ladeentscheidung, EveryRuleAndTheResetOfThe100PercentFlags) {
    struct Fall {
        const char* name;
        Ladesituation lage;
        Laderegel regel;
        bool zuruecksetzen;
    };
    // Plugged in at 50 %, not charging, limit 80, no programme, both "always" switches on.
    const Ladesituation basis{50, 1, false, false, false, A::Kein_Programm, 80, false, true, true};
    // Works on a copy of basis, so a change made for one row cannot leak into the next.
    auto mit = [&basis](auto aendern) {
        Ladesituation s = basis;
        aendern(s);
        return s;
    };
    const Fall faelle[] = {
        {"unplugged", mit([](auto& s) { s.plugStatus = 0; }), R::keinPlugin, true},
        {"car error", mit([](auto& s) { s.plugStatus = -1; }), R::keinPlugin, true},
        {"unplugged at 100 % keeps the flags", mit([](auto& s) {
             // Only the level differs from the first row: the rule stays keinPlugin, but at 100 %
             // the flags are kept.
             s.plugStatus = 0;
             s.batteryLevel = 100;
         }),
         R::keinPlugin, false},
        {"plug status 3 after vain starts", mit([](auto& s) {
             // Together with plugin3Fehler, status 3 gets the same rule as 0 and -1.
             s.plugStatus = 3;
             s.plugin3Fehler = true;
         }),
         R::keinPlugin, true},
        {"vain starts while charging: no reset below the limit", mit([](auto& s) {
             // keinPlugin wins over the charging state here, yet charging turns the reset off
             // although 50 % is well under the limit of 80.
             s.plugStatus = 3;
             s.plugin3Fehler = true;
             s.charging = true;
         }),
         R::keinPlugin, false},
        {"stop has taken effect", mit([](auto& s) { s.stop = true; }),
         R::unterschwellwertKeinLadenStop, true},
        {"no programme, start always", basis, R::unterSchwellwertKeinProgrammNichtLaden, true},
        {"no programme, no automatic start", mit([](auto& s) { s.ladestartImmerAktiv = false; }),
         R::keine, true},
        {"start at", mit([](auto& s) { s.art = A::Beginnen_am; }),
         R::unterSchwellwertProgrammAbNichtLaden, true},
        {"ready by", mit([](auto& s) { s.art = A::Beenden_am; }),
         R::unterSchwellwertProgrammBisNichtLaden, true},
        {"ready by, X % first", mit([](auto& s) { s.art = A::Beenden80_am; }),
         R::unterSchwellwertProgrammBis80NichtLaden, true},
        {"charging, stop requested", mit([](auto& s) {
             // The same stop request without charging gives unterschwellwertKeinLadenStop. At 50 %
             // the flags still go back, unlike the stops at or above the limit further down.
             s.charging = true;
             s.stop = true;
         }),
         R::ueberSchwellwertLadenOderSofortStopp, true},
        {"charging, no programme", mit([](auto& s) { s.charging = true; }), R::keine, true},
        {"charging, start at", mit([](auto& s) {
             // The programme is that of the "start at" row above; charging alone swaps the
             // NichtLaden rule for the Laden one.
             s.charging = true;
             s.art = A::Beginnen_am;
         }),
         R::unterSchwellwertProgrammAbLaden, true},
        {"charging, ready by", mit([](auto& s) {
             s.charging = true;
             s.art = A::Beenden_am;
         }),
         R::unterSchwellwertProgrammBisLaden, true},
        {"charging, ready by, X % first", mit([](auto& s) {
             s.charging = true;
             s.art = A::Beenden80_am;
         }),
         R::unterSchwellwertProgrammBis80Laden, true},
        {"charging one below the limit", mit([](auto& s) {
             // 79 against a limit of 80 leaves the charge alone; the row with 80 stops it. The
             // limit itself therefore already counts as reached.
             s.charging = true;
             s.batteryLevel = 79;
         }),
         R::keine, true},
        {"at the limit, not charging", mit([](auto& s) { s.batteryLevel = 80; }), R::keine, true},
        {"full, not charging, keeps the flags", mit([](auto& s) { s.batteryLevel = 100; }),
         R::keine, false},
        {"full, not charging, limit 100, keeps the flags", mit([](auto& s) {
             // With the limit raised to 100 the outcome is the same as with 80, so for a car that
             // is not charging the full battery keeps the flags, not the limit.
             s.batteryLevel = 100;
             s.ladebegrenzung = 100;
         }),
         R::keine, false},
        {"charging at the limit", mit([](auto& s) {
             // Without charging, 80 % still resets the flags; while charging, reaching the limit
             // keeps them.
             s.charging = true;
             s.batteryLevel = 80;
         }),
         R::ueberSchwellwertLadenOderSofortStopp, false},
        {"charging at 100 %, left to the car", mit([](auto& s) {
             // At a limit of 100 no rule applies unless app100PAbschaltung is set, as the next row
             // shows.
             s.charging = true;
             s.batteryLevel = 100;
             s.ladebegrenzung = 100;
         }),
         R::keine, false},
        {"charging at 100 %, stopped by the app", mit([](auto& s) {
             s.charging = true;
             s.batteryLevel = 100;
             s.ladebegrenzung = 100;
             s.app100PAbschaltung = true;
         }),
         R::ueberSchwellwertLadenOderSofortStopp, false},
        {"charging at 100 %, stop requested", mit([](auto& s) {
             // A stop request ends the charge at 100 % even with app100PAbschaltung off.
             s.charging = true;
             s.batteryLevel = 100;
             s.ladebegrenzung = 100;
             s.stop = true;
         }),
         R::ueberSchwellwertLadenOderSofortStopp, false},
        {"limit for programmes only, none set", mit([](auto& s) {
             // 85 is above the limit of 80, but with ladegrenzeImmerAktiv off and no programme the
             // limit does not stop the charge. The flags are kept all the same.
             s.charging = true;
             s.batteryLevel = 85;
             s.ladegrenzeImmerAktiv = false;
         }),
         R::keine, false},
        {"limit for programmes only, stop requested", mit([](auto& s) {
             s.charging = true;
             s.batteryLevel = 85;
             s.ladegrenzeImmerAktiv = false;
             s.stop = true;
         }),
         R::ueberSchwellwertLadenOderSofortStopp, false},
        {"limit for programmes only, ready by", mit([](auto& s) {
             // A programme brings the limit back into force although ladegrenzeImmerAktiv is off,
             // so 85 against 80 stops the charge.
             s.charging = true;
             s.batteryLevel = 85;
             s.ladegrenzeImmerAktiv = false;
             s.art = A::Beenden_am;
         }),
         R::ueberSchwellwertLadenOderSofortStopp, false},
    };
    for (const Fall& f : faelle) {
        // Adds the row's name to a failure of either check below.
        SCOPED_TRACE(f.name);
        const Ladeentscheidung e = entscheide(f.lage);
        EXPECT_EQ(int(e.regel), int(f.regel));
        EXPECT_EQ(e.prozent100Zuruecksetzen, f.zuruecksetzen);
    }
}

}  // namespace
