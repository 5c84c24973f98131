/*
 * Decides from the last battery report whether charging should start or stop, and starts the
 * climate when it is wanted or due. The charge evaluation first works out whether the car is
 * charging, updates and saves the pending-command marks, and then picks a Lademanagement rule by
 * plug, limit, stop wish and programme. Without ausfuehren the rules that would act are skipped or
 * told so, but the state is still updated and saved. Both evaluations share globals::arbeitsdaten
 * and globals::ladeKlimaKonfig.
 */
#include "auswertungen.h"

#include "async.h"
#include "clock.h"
#include "daciabefehle.h"
#include "globals.h"
#include "lademanagement.h"
#include "speicherdaten.h"

namespace {

// A plug and a positive status are not enough: the status must also be exactly 1.0 or differ from
// the last one, or the level must have risen. With status 0.2 both times, 56 to 57 percent counts
// as charging, 57 to 57 does not. k must therefore still hold the previous values; a previous
// level of 0 counts as unknown.
bool laedt(const BatteryStatus& b, const LadeKlimaKonfig& k) {
    const double c = b.chargingStatus;
    if (!(b.plugStatus > 0 && c > 0.0)) {
        return false;
    }
    const bool levelGestiegen = k.letzterBatteriewert > 0 && k.letzterBatteriewert < b.batteryLevel;
    return c != k.letzterChargingStatus || c == 1.0 || levelGestiegen;
}

QCoro::Task<> prozent100Zuruecksetzen() {
    globals::arbeitsdaten->prozent100Fehler = false;
    globals::arbeitsdaten->klimastart100ProzentGestartet = false;
    co_await speicherDaten("arbeitsdaten");
}

}  // namespace

QCoro::Task<bool> Auswertungen::auswertungLademanagement(bool ausfuehren) {
    co_await globals::config->daciaAbfrageTest();
    Lademanagement regeln;
    // A copy, so that a query finishing during one of the waits below cannot change the report
    // halfway through the decision.
    const BatteryStatus b = globals::autoInfos->batteryStatus;
    auto& k = globals::ladeKlimaKonfig;
    auto& config = globals::config;

    // The error mark lasts only while the plug reports 3; with any other value the evaluation can
    // go on below.
    if (b.plugStatus != 3) {
        globals::arbeitsdaten->plugin3Fehler = false;
        co_await speicherDaten("arbeitsdaten");
    }

    const bool charging = laedt(b, *k);
    k->charging = charging;
    if (charging) {
        globals::arbeitsdaten->befehlLadenSart = 0;  // a pending start has taken effect
    } else {
        globals::arbeitsdaten->befehlLadenStopp = 0;  // a pending stop has taken effect
        // With a plug in place a start may still take effect, so its mark stays; without one it is
        // dropped.
        if (b.plugStatus <= 0) {
            globals::arbeitsdaten->befehlLadenSart = 0;
        }
    }
    co_await speicherDaten("arbeitsdaten");
    co_await speicherDaten("ladeKlimaKonfig");

    if (!charging) {
        // At 100 percent the two marks stay set until the level has dropped.
        if (b.batteryLevel != 100) {
            co_await prozent100Zuruecksetzen();
        }
        // Written on each evaluation without charging, so during a charge it keeps the reading
        // from before it.
        k->letzterKmstand = globals::autoInfos->cockpit.totalMileage;
        co_await speicherDaten("ladeKlimaKonfig");
    }

    if (b.plugStatus < 1 || globals::arbeitsdaten->plugin3Fehler) {
        co_await regeln.keinPlugin();
        co_return false;
    }

    const LadeProgrammArt art = k->ladeProgrammArt;
    if (b.batteryLevel < config->ladebegrenzung) {
        if (!charging) {
            // Comes before the programmes, so a pending stop wish keeps them from starting a
            // charge.
            if (k->stop) {
                co_await regeln.unterschwellwertKeinLadenStop();
                co_return false;
            }
            switch (art) {
                case LadeProgrammArt::Kein_Programm:
                    if (!config->ladestartImmerAktiv) {
                        co_return false;
                    }
                    if (ausfuehren) {
                        co_await regeln.unterSchwellwertKeinProgrammNichtLaden();
                    }
                    co_return true;
                case LadeProgrammArt::Beginnen_am:
                    co_return co_await regeln.unterSchwellwertProgrammAbNichtLaden(ausfuehren);
                case LadeProgrammArt::Beenden_am:
                    // The last argument is all that separates Beenden_am from Beenden80_am here.
                    co_return co_await regeln.unterSchwellwertProgrammBisNichtLaden(ausfuehren,
                                                                                    false);
                case LadeProgrammArt::Beenden80_am:
                    co_return co_await regeln.unterSchwellwertProgrammBisNichtLaden(ausfuehren,
                                                                                    true);
            }
            co_return false;
        }
        co_await prozent100Zuruecksetzen();
        if (k->stop) {
            if (ausfuehren) {
                co_await regeln.ueberSchwellwertLadenOderSofortStopp();
            }
            co_return true;
        }
        switch (art) {
            case LadeProgrammArt::Kein_Programm:
                co_return false;
            case LadeProgrammArt::Beginnen_am:
                co_await regeln.unterSchwellwertProgrammAbLaden(ausfuehren);
                co_return false;
            case LadeProgrammArt::Beenden_am:
                co_return co_await regeln.unterSchwellwertProgrammBisLaden(ausfuehren, false);
            case LadeProgrammArt::Beenden80_am:
                co_return co_await regeln.unterSchwellwertProgrammBisLaden(ausfuehren, true);
        }
        co_return false;
    }

    if (!charging) {
        co_return false;
    }
    // A stop wish overrides both exceptions here. Otherwise, at 85 percent with a limit of 80 and
    // no programme, charging ends only if ladegrenzeImmerAktiv is set.
    if (config->ladebegrenzung == 100 && !config->app100PAbschaltung && !k->stop) {
        co_return false;
    }
    if (!config->ladegrenzeImmerAktiv && art == LadeProgrammArt::Kein_Programm && !k->stop) {
        co_return false;  // the limit applies to programmes only
    }
    if (ausfuehren) {
        co_await regeln.ueberSchwellwertLadenOderSofortStopp();
    }
    co_return true;
}

QCoro::Task<> Auswertungen::auswertungKlimamanagement() {
    if (globals::ladeKlimaKonfig->klimaSofortStarten) {
        // The wish is cleared only after a successful start, so a failed one is tried again at the
        // next evaluation.
        if (co_await DaciaBefehle().klimaStart()) {
            globals::ladeKlimaKonfig->klimaSofortStarten = false;
            ohneWarten(speicherDaten(QStringLiteral("ladeKlimaKonfig")));
            globals::arbeitsdaten->befehlKlimaStart = 0;
            co_await speicherDaten("arbeitsdaten");
        }
    }
    auto& k = globals::ladeKlimaKonfig;
    if (k->klimaProgramm == KlimaProgramm::Beginnen_am && jetzt() > k->klimaDatumZeit) {
        // The lambda must not capture anything: it is destroyed at the end of this statement,
        // while its coroutine may still be running.
        ohneWarten([]() -> QCoro::Task<> { co_await DaciaBefehle().klimaStart(); }());
        globals::arbeitsdaten->befehlKlimaStart = 0;
        co_await speicherDaten("arbeitsdaten");
        // Without moving or ending the programme, the next evaluation would find the same time
        // passed and start again.
        if (k->wiederholungKlimaprogramm) {
            k->klimaDatumZeit = k->klimaDatumZeit.addSecs(24 * 3600);
        } else {
            k->klimaProgramm = KlimaProgramm::Kein_Programm;
        }
        co_await speicherDaten("ladeKlimaKonfig");
    }
}
