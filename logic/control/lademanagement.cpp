/*
 * Carries out the charge rules against the car and the programme record. The timed rules compare
 * the programme's date with the clock or with the expected end of the charge, and start or stop
 * charging through sende. The flag ladeprozessGestartet links the evaluations: the rules that
 * start a charge set it, and the stop rule reads it to see whether a repeating programme has had
 * its run. Changes go into the shared record first and are then saved.
 */
#include "control/lademanagement.h"

#include "cloud/daciabefehle.h"
#include "control/ladezeit.h"
#include "core/async.h"
#include "core/ausgabe.h"
#include "core/clock.h"
#include "core/datumzeit.h"
#include "state/globals.h"
#include "store/logeintrag.h"
#include "store/speicherdaten.h"

namespace {

// Counter values in log lines are those before the command counts itself.
QString mitStart(const QString& text) {
    return text + QString::number(globals::arbeitsdaten->befehlLadenSart);
}
QString mitStopp(const QString& text) {
    return text + QString::number(globals::arbeitsdaten->befehlLadenStopp);
}

QCoro::Task<> sende(const char* aktion) {
    // The temporary command object lives until the awaited call has ended, because it belongs to
    // the same full expression.
    co_await DaciaBefehle().ladenStart(QString::fromLatin1(aktion));
}

}  // namespace

// The shared pointers keep these records alive while a rule is suspended in a save or a command.
Lademanagement::Lademanagement()
    : config_(globals::config.get()),
      autoInfos_(globals::autoInfos.get()),
      konfig_(globals::ladeKlimaKonfig.get()) {}

int Lademanagement::dauerMitReserve() const {
    return ladeDauer() + config_->deltaLadeMinuten;
}

QCoro::Task<> Lademanagement::keinPlugin() {
    const QDateTime jetztZeit = jetzt();
    LadeKlimaKonfig& k = *konfig_;
    // A one-off programme is dropped once its time plus the margin has passed without a plug: set
    // for 22:00 with a margin of 15, it goes after 22:15. A repeating one stays.
    if (!k.wiederholungLadeprogramm && k.ladeProgrammArt != LadeProgrammArt::Kein_Programm &&
        jetztZeit > k.ladenDatumZeit.addSecs(qint64(config_->deltaLadeMinuten) * 60)) {
        k.ladeProgrammArt = LadeProgrammArt::Kein_Programm;
        co_await speicherDaten(Schluessel::ladeKlimaKonfig);
    }
}

QCoro::Task<> Lademanagement::unterschwellwertKeinLadenStop() {
    ausgabe(QStringLiteral("unter schwellert kein Laden stop"));
    // There is no charge to stop, so the request is used up here and the next evaluation can
    // follow the programme again.
    konfig_->stop = false;
    co_await speicherDaten(Schluessel::ladeKlimaKonfig);
    co_await insertElement(QStringLiteral("unter schwellert kein Laden stop"));
}

QCoro::Task<> Lademanagement::unterSchwellwertKeinProgrammNichtLaden() {
    // The text is built before sende runs, so it holds the old counter although nobody waits for
    // the log line to be written.
    ohneWarten(
        insertElement(mitStart(QStringLiteral("unterSchwellwertKeinProgrammNichtLaden:start "))));
    ohneWarten(speicherDaten(Schluessel::logging));
    co_await sende("start");
    konfig_->ladeprozessGestartet = true;
    co_await speicherDaten(Schluessel::ladeKlimaKonfig);
}

QCoro::Task<bool> Lademanagement::unterSchwellwertProgrammAbNichtLaden(bool ausfuehren) {
    // The time itself does not count as reached. The counterpart for a running charge stops while
    // the time is still ahead, so at exact equality neither acts.
    if (!(konfig_->ladenDatumZeit < jetzt())) {
        co_return false;
    }
    if (ausfuehren) {
        co_await insertElement(
            mitStart(QStringLiteral("unterSchwellwertProgrammAbNichtLaden:start ")));
        co_await sende("start");
        konfig_->ladeprozessGestartet = true;
        co_await speicherDaten(Schluessel::ladeKlimaKonfig);
    }
    co_return true;
}

QCoro::Task<bool> Lademanagement::unterSchwellwertProgrammBisNichtLaden(bool ausfuehren,
                                                                        bool bis80) {
    const QDateTime jetztZeit = jetzt();
    const QString name = bis80 ? QStringLiteral("unterSchwellwertProgrammBis80NichtLaden")
                               : QStringLiteral("unterSchwellwertProgrammBisNichtLaden");
    LadeKlimaKonfig& k = *konfig_;
    // The stage ends at beendenXAm, whatever the 80 in the name suggests. With a value of 70, a
    // level of 69 starts at once, while from 70 on the end time decides when to start.
    if (bis80 && autoInfos_->batteryStatus.batteryLevel < config_->beendenXAm) {
        // First stage: charge to X % at once.
        if (!ausfuehren) {
            co_return true;
        }
        ohneWarten(insertElement(mitStart(name + QLatin1Char(' '))));
        co_await sende("start");
    } else {
        const int d = dauerMitReserve();
        // Starts as late as the end time allows. With 120 minutes to charge and a margin of 15, d
        // is 135, so for 07:00 the start falls just after 04:45.
        if (!(jetztZeit.addSecs(qint64(d) * 60) > k.ladenDatumZeit)) {
            // Starting now would finish too early.
            k.ladeprozessGestartet = false;
            // A reported time of exactly 0 gives no duration to plan with, so the rule goes on to
            // start instead of waiting.
            if (autoInfos_->batteryStatus.chargingRemainingTime != 0) {
                co_return false;
            }
        }
        if (!ausfuehren) {
            co_return true;
        }
        co_await insertElement(mitStart(name + QStringLiteral(":start ")));
        co_await sende("start");
        ausgabe(QStringLiteral("ladezeit %1").arg(d));
    }
    k.ladeprozessGestartet = true;
    co_await speicherDaten(Schluessel::ladeKlimaKonfig);
    co_return true;
}

QCoro::Task<bool> Lademanagement::unterSchwellwertProgrammAbLaden(bool ausfuehren) {
    // The car began charging before the programme's start time, so the charge is stopped until
    // unterSchwellwertProgrammAbNichtLaden finds the time reached.
    if (!(konfig_->ladenDatumZeit > jetzt())) {
        co_return false;
    }
    if (ausfuehren) {
        co_await insertElement(mitStopp(QStringLiteral("unterSchwellwertProgrammAbLaden:stop ")));
        co_await sende("stop");
    }
    co_return true;
}

QCoro::Task<bool> Lademanagement::unterSchwellwertProgrammBisLaden(bool ausfuehren, bool bis80) {
    const QDateTime jetztZeit = jetzt();
    const QString name = bis80 ? QStringLiteral("unterSchwellwertProgrammBis80Laden")
                               : QStringLiteral("unterSchwellwertProgrammBisLaden");
    LadeKlimaKonfig& k = *konfig_;
    // Covers a charge that is running without the flag, such as one the car began itself. The flag
    // also keeps this log line to one per charge, and it is set even when ausfuehren is false.
    if (!k.ladeprozessGestartet) {
        k.ladeprozessGestartet = true;
        co_await speicherDaten(Schluessel::ladeKlimaKonfig);
        co_await insertElement(name);
    }
    // The first stage runs on regardless of the end time, up to and including beendenXAm; above it
    // the check below may pause the charge.
    if (bis80 && autoInfos_->batteryStatus.batteryLevel <= config_->beendenXAm) {
        co_return false;
    }
    const int d = dauerMitReserve();
    const QDateTime fertig = jetztZeit.addSecs(qint64(d) * 60);
    ausgabe(QStringLiteral("Ladezeit = %1").arg(d));
    ausgabe(datumzeit::iso(fertig));
    // At 03:00 with d at 75 the charge would end at 04:15, so for 07:00 it is stopped and started
    // again later. The comparison mirrors the one for starting, and both are strict, so a charge
    // that fits exactly is neither started nor stopped.
    if (fertig < k.ladenDatumZeit && d > 0) {
        // Charging now would finish too early.
        if (ausfuehren) {
            co_await insertElement(mitStopp(name + QStringLiteral(":stop ")));
            co_await sende("stop");
        }
        co_return true;
    }
    co_return false;
}

// The stop flag stays set here. It is cleared by unterschwellwertKeinLadenStop, the rule
// entscheide picks when a plugged-in car below its limit no longer charges.
QCoro::Task<> Lademanagement::ueberSchwellwertLadenOderSofortStopp() {
    co_await insertElement(mitStopp(QStringLiteral("ueberSchwellwertLadenOderSofortStopp:stop ")));
    co_await sende("stop");
    LadeKlimaKonfig& k = *konfig_;
    // A one-off programme ends with the stop. A repeating one moves on by a day, but only if its
    // charge had begun; otherwise a stop would skip a run still to come.
    if (!k.wiederholungLadeprogramm) {
        k.ladeProgrammArt = LadeProgrammArt::Kein_Programm;
    } else if (k.ladeprozessGestartet) {
        k.ladenDatumZeit = k.ladenDatumZeit.addSecs(24 * 3600);
    }
    // Must come after the check above, which still needs the old value.
    k.ladeprozessGestartet = false;
    co_await speicherDaten(Schluessel::ladeKlimaKonfig);
}
