/*
 * Turns a battery report and the settings into one charge rule, without sending or storing
 * anything. Ladesituation::aus copies the values that matter into a plain snapshot, and entscheide
 * works on that snapshot alone, so the same input gives the same rule. A missing plug or a plugin
 * fault is settled first, then the level is compared with the limit, then whether the car charges
 * picks the helper that names the rule.
 */
#include "control/ladeentscheidung.h"

bool laedt(const BatteryStatus& b, int letzterBatteriewert, double letzterChargingStatus) {
    const double c = b.chargingStatus;
    // Without a plug or with a status of 0 or less, a changed status or a risen level does not
    // count as charging.
    if (!(b.plugStatus > 0 && c > 0.0)) {
        return false;
    }
    // A last level of 0 counts as no earlier reading, so the first report is not taken for a rise.
    // With an unchanged status of 0.2, a level going from 50 to 51 means charging, while 50 and
    // again 50 does not.
    const bool levelGestiegen = letzterBatteriewert > 0 && letzterBatteriewert < b.batteryLevel;
    return c != letzterChargingStatus || c == 1.0 || levelGestiegen;
}

Ladesituation Ladesituation::aus(const BatteryStatus& b, bool charging, bool plugin3Fehler,
                                 const LadeKlimaKonfig& k, const Config& c) {
    return Ladesituation{b.batteryLevel,
                         b.plugStatus,
                         charging,
                         plugin3Fehler,
                         k.stop,
                         k.ladeProgrammArt,
                         c.ladebegrenzung,
                         c.app100PAbschaltung,
                         c.ladegrenzeImmerAktiv,
                         c.ladestartImmerAktiv};
}

namespace {

using R = Laderegel;
using A = LadeProgrammArt;

Laderegel unterGrenzeNichtLaden(const Ladesituation& s) {
    // A stop request outranks the programme here as well as in the two helpers below.
    if (s.stop) {
        return R::unterschwellwertKeinLadenStop;
    }
    switch (s.art) {
        case A::Kein_Programm:
            return s.ladestartImmerAktiv ? R::unterSchwellwertKeinProgrammNichtLaden : R::keine;
        case A::Beginnen_am:
            return R::unterSchwellwertProgrammAbNichtLaden;
        case A::Beenden_am:
            return R::unterSchwellwertProgrammBisNichtLaden;
        case A::Beenden80_am:
            return R::unterSchwellwertProgrammBis80NichtLaden;
    }
    return R::keine;
}

Laderegel unterGrenzeLaden(const Ladesituation& s) {
    if (s.stop) {
        return R::ueberSchwellwertLadenOderSofortStopp;
    }
    switch (s.art) {
        case A::Kein_Programm:
            return R::keine;
        case A::Beginnen_am:
            return R::unterSchwellwertProgrammAbLaden;
        case A::Beenden_am:
            return R::unterSchwellwertProgrammBisLaden;
        case A::Beenden80_am:
            return R::unterSchwellwertProgrammBis80Laden;
    }
    return R::keine;
}

Laderegel ueberGrenze(const Ladesituation& s) {
    if (!s.charging) {
        return R::keine;
    }
    // At a limit of 100 the car is left to finish by itself unless app100PAbschaltung asks for a
    // stop command; a stop request still gets through.
    if (s.ladebegrenzung == 100 && !s.app100PAbschaltung && !s.stop) {
        return R::keine;
    }
    if (!s.ladegrenzeImmerAktiv && s.art == A::Kein_Programm && !s.stop) {
        return R::keine;  // the limit applies to programmes only
    }
    return R::ueberSchwellwertLadenOderSofortStopp;
}

}  // namespace

Ladeentscheidung entscheide(const Ladesituation& s) {
    Ladeentscheidung e;
    e.prozent100Zuruecksetzen = !s.charging && s.batteryLevel != 100;
    // This comes before the level check, so a stop request or a programme has no effect without a
    // usable plug.
    if (s.plugStatus < 1 || s.plugin3Fehler) {
        e.regel = R::keinPlugin;
        return e;
    }
    // A level equal to the limit belongs to the upper side: at a limit of 80, 79 may start a
    // charge and 80 may stop one.
    if (s.batteryLevel < s.ladebegrenzung) {
        if (s.charging) {
            e.prozent100Zuruecksetzen = true;
            e.regel = unterGrenzeLaden(s);
        } else {
            e.regel = unterGrenzeNichtLaden(s);
        }
        return e;
    }
    e.regel = ueberGrenze(s);
    return e;
}
