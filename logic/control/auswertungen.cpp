/*
 * Evaluates the stored car state and acts on it, once for charging and once for climate. The
 * charging part settles whether the car charges, clears commands that have taken effect, and only
 * then lets entscheide() pick a rule, which fuehreAus() runs through Lademanagement. The climate
 * part sends an immediate start and a scheduled one through DaciaBefehle. Both work on the shared
 * records in globals and save them after changes, so the order of reading a counter, reporting an
 * event and resetting the counter matters.
 */
#include "control/auswertungen.h"

#include "cloud/daciabefehle.h"
#include "control/ladeentscheidung.h"
#include "control/lademanagement.h"
#include "control/ladezeit.h"
#include "core/async.h"
#include "core/clock.h"
#include "core/ereignis.h"
#include "state/globals.h"
#include "store/speicherdaten.h"

namespace {

QCoro::Task<> prozent100Zuruecksetzen() {
    globals::arbeitsdaten->prozent100Fehler = false;
    globals::arbeitsdaten->klimastart100ProzentGestartet = false;
    co_await speicherDaten(Schluessel::arbeitsdaten);
}

// Runs the rule; true when it acts or wants to.
QCoro::Task<bool> fuehreAus(Laderegel regel, bool ausfuehren) {
    // With ausfuehren false the rules that take the flag are asked for their answer only through
    // that argument, and two others are skipped with true as the answer. keinPlugin() and
    // unterschwellwertKeinLadenStop() run in either case and yield false.
    Lademanagement regeln;
    switch (regel) {
        case Laderegel::keine:
            co_return false;
        case Laderegel::keinPlugin:
            co_await regeln.keinPlugin();
            co_return false;
        case Laderegel::unterschwellwertKeinLadenStop:
            co_await regeln.unterschwellwertKeinLadenStop();
            co_return false;
        case Laderegel::unterSchwellwertKeinProgrammNichtLaden:
            if (ausfuehren) {
                co_await regeln.unterSchwellwertKeinProgrammNichtLaden();
            }
            co_return true;
        case Laderegel::unterSchwellwertProgrammAbNichtLaden:
            co_return co_await regeln.unterSchwellwertProgrammAbNichtLaden(ausfuehren);
        case Laderegel::unterSchwellwertProgrammBisNichtLaden:
            co_return co_await regeln.unterSchwellwertProgrammBisNichtLaden(ausfuehren, false);
        case Laderegel::unterSchwellwertProgrammBis80NichtLaden:
            co_return co_await regeln.unterSchwellwertProgrammBisNichtLaden(ausfuehren, true);
        case Laderegel::unterSchwellwertProgrammAbLaden:
            co_await regeln.unterSchwellwertProgrammAbLaden(ausfuehren);
            co_return false;
        case Laderegel::unterSchwellwertProgrammBisLaden:
            co_return co_await regeln.unterSchwellwertProgrammBisLaden(ausfuehren, false);
        case Laderegel::unterSchwellwertProgrammBis80Laden:
            co_return co_await regeln.unterSchwellwertProgrammBisLaden(ausfuehren, true);
        case Laderegel::ueberSchwellwertLadenOderSofortStopp:
            if (ausfuehren) {
                co_await regeln.ueberSchwellwertLadenOderSofortStopp();
            }
            co_return true;
    }
    // Reached only by a value that no case names; it counts as no action.
    co_return false;
}

}  // namespace

QCoro::Task<bool> Auswertungen::auswertungLademanagement(bool ausfuehren) {
    co_await daciaAbfrageTest();
    // A copy, so that the whole evaluation judges one report even if autoInfos changes during the
    // waits below.
    const BatteryStatus b = globals::autoInfos->batteryStatus;
    auto& k = globals::ladeKlimaKonfig;
    auto& a = globals::arbeitsdaten;

    if (b.plugStatus != 3) {
        a->plugin3Fehler = false;
        co_await speicherDaten(Schluessel::arbeitsdaten);
    }

    const bool charging = laedt(b, k->letzterBatteriewert, k->letzterChargingStatus);
    k->charging = charging;
    // A redraw after the query alone would still show the previous state.
    melde(Ereignis::ladezustandBewertet);
    if (charging) {
        // Must be read before the reset below: a counter above 0 means a start was sent and not
        // yet seen to work, so the event goes out once and not at each evaluation while charging.
        if (a->befehlLadenSart > 0 && k->ladeProgrammArt != LadeProgrammArt::Kein_Programm) {
            melde(Ereignis::programmLadestart, QStringLiteral("%1%").arg(b.batteryLevel));
        }
        a->befehlLadenSart = 0;  // a pending start has taken effect
    } else {
        // Reported only for a pending stop at or above the limit: with ladebegrenzung 80 a level
        // of 80 reports, 79 does not.
        if (a->befehlLadenStopp > 0 && b.batteryLevel >= globals::config->ladebegrenzung) {
            melde(Ereignis::ladegrenzeErreicht, QStringLiteral("%1%").arg(b.batteryLevel));
        }
        a->befehlLadenStopp = 0;  // a pending stop has taken effect
        if (b.plugStatus <= 0) {
            a->befehlLadenSart = 0;
        }
    }
    co_await speicherDaten(Schluessel::arbeitsdaten);
    co_await speicherDaten(Schluessel::ladeKlimaKonfig);

    // Decided after the updates above, since charging and plugin3Fehler are part of its input.
    const Ladeentscheidung e =
        entscheide(Ladesituation::aus(b, charging, a->plugin3Fehler, *k, *globals::config));
    if (!charging) {
        if (e.prozent100Zuruecksetzen) {
            co_await prozent100Zuruecksetzen();
        }
        // Follows the mileage only while the car is not charging, so during a charge it keeps the
        // last value from before.
        k->letzterKmstand = globals::autoInfos->cockpit.totalMileage;
        co_await speicherDaten(Schluessel::ladeKlimaKonfig);
    } else if (e.prozent100Zuruecksetzen) {
        co_await prozent100Zuruecksetzen();
    }
    co_return co_await fuehreAus(e.regel, ausfuehren);
}

QCoro::Task<> Auswertungen::auswertungKlimamanagement() {
    if (globals::ladeKlimaKonfig->klimaSofortStarten) {
        // The flag is cleared only when the command was accepted. After a refusal or a transport
        // failure it stays set, and the next evaluation tries again.
        if (co_await DaciaBefehle().klimaStart()) {
            globals::ladeKlimaKonfig->klimaSofortStarten = false;
            ohneWarten(speicherDaten(Schluessel::ladeKlimaKonfig));
            globals::arbeitsdaten->befehlKlimaStart = 0;
            co_await speicherDaten(Schluessel::arbeitsdaten);
        }
    }
    auto& k = globals::ladeKlimaKonfig;
    if (k->klimaProgramm == KlimaProgramm::Beginnen_am && jetzt() > k->klimaDatumZeit) {
        // Not awaited, so the schedule below moves on whatever the outcome. The client is created
        // inside the lambda's coroutine and lives as long as the command; the lambda captures
        // nothing, since it is gone before the command may have finished.
        ohneWarten([]() -> QCoro::Task<> { co_await DaciaBefehle().klimaStart(); }());
        globals::arbeitsdaten->befehlKlimaStart = 0;
        co_await speicherDaten(Schluessel::arbeitsdaten);
        if (k->wiederholungKlimaprogramm) {
            // Counted from the planned time, not from now: a start planned for 07:00 and evaluated
            // at 07:04 moves on by 24 hours from 07:00.
            k->klimaDatumZeit = k->klimaDatumZeit.addSecs(24 * 3600);
        } else {
            k->klimaProgramm = KlimaProgramm::Kein_Programm;
        }
        co_await speicherDaten(Schluessel::ladeKlimaKonfig);
    }
}
