/*
 * Drives the start-up and the recurring cycle over the shared records in globals. programmStart
 * loads its key group, settles the working data and the charge limit, then runs one full
 * evaluation; ablauf reloads its own larger group, applies pending requests and then decides
 * whether the car has to be queried. After a query the order is charging, climate, statistics. The
 * three command counters in arbeitsdaten decide about additional rounds. Flags changed in a record
 * are saved straight away, because the next cycle loads that record again.
 */
#include "sequenzen.h"

#include <span>

#include "ausgabe.h"
#include "clock.h"
#include "fahrzeugsteuerung.h"
#include "globals.h"
#include "ladedaten.h"
#include "minutentakt.h"
#include "speicherdaten.h"

namespace {

// The key groups each step loads, in their order.
constexpr const char* startSchluessel[] = {"lokaleDaten", "arbeitsdaten", "config", "logging"};
constexpr const char* zyklusSchluessel[] = {"config",       "ladeKlimaKonfig", "daciaAnmeldedaten",
                                            "arbeitsdaten", "logging",         "extern",
                                            "proxydaten"};
constexpr const char* statistikSchluessel[] = {"statistik"};

// Loads one key after the other, so an exception leaves the later keys unloaded. The span only
// views the keys; the arrays passed here are static and outlive the suspensions.
QCoro::Task<> lade(std::span<const char* const> keys) {
    for (const char* key : keys) {
        co_await ladeDaten(QString::fromLatin1(key));
    }
}

QDateTime plusMinuten(const QDateTime& t, qint64 minuten) {
    return t.addSecs(minuten * 60);
}

// Statistics work on the freshly loaded record.
QCoro::Task<> statistikAktualisieren() {
    co_await lade(statistikSchluessel);
    co_await globals::steuerung().statistikSetzen();
}

}  // namespace

// A counter of 1 or 2 outranks a high one: counters 2, 5 and 0 give wenig, while 0, 5 and 0 give
// viel. No value comes back only when a counter is negative and the others match neither range,
// such as -1, 0, 0.
std::optional<Befehle> befehle() {
    const Arbeitsdaten& a = *globals::arbeitsdaten;
    const auto jung = [](int n) { return n >= 1 && n <= 2; };
    if (a.befehlLadenSart == 0 && a.befehlLadenStopp == 0 && a.befehlKlimaStart == 0) {
        return Befehle::keine;
    }
    if (jung(a.befehlLadenSart) || jung(a.befehlLadenStopp) || jung(a.befehlKlimaStart)) {
        return Befehle::wenig;
    }
    if (a.befehlLadenSart >= 3 || a.befehlLadenStopp >= 3 || a.befehlKlimaStart >= 3) {
        return Befehle::viel;
    }
    return std::nullopt;
}

int ladeDauer() {
    const int l = globals::config->ladebegrenzung;
    const BatteryStatus& b = globals::autoInfos->batteryStatus;
    if (b.batteryLevel >= l) {
        return 0;
    }
    // Only a limit above 100 reaches a full battery here; there is nothing left to charge.
    if (b.batteryLevel >= 100) {
        return 0;
    }
    // Scales the remaining time to a full battery down to the limit: level 50, limit 80 and 100
    // remaining give 30 * 100 / 50 = 60. The product is formed in 64 bits, the division drops the
    // fraction, and the checks above keep the divisor positive.
    return int(qint64(l - b.batteryLevel) * b.chargingRemainingTime / (100 - b.batteryLevel));
}

// With proxyBenutzen set the evaluations are skipped, but the working data is saved either way. An
// exception in an earlier step skips that save too.
QCoro::Task<> ladenAuswertungAusfuehrung() {
    co_await ladeDatenHoleAutodaten();
    if (!globals::configProxyServer->proxyBenutzen) {
        Fahrzeugsteuerung& s = globals::steuerung();
        co_await s.auswertungLademanagement(true);
        co_await s.auswertungKlimamanagement();
        co_await statistikAktualisieren();
    }
    co_await speicherDaten("arbeitsdaten");
}

QCoro::Task<> programmStart(QString version, QString dokumente) {
    globals::appVersion = version;
    globals::client = Programmart::PC;
    globals::appDocumentsPath = dokumente;
    co_await lade(startSchluessel);

    const int n = globals::config->neustartMinuten;
    // With neustartMinuten at 10 and a start at 12:05, a last save at 12:00 is later than 11:55
    // and the loaded counters stay. A gap of exactly 10 minutes already counts as a restart.
    if (globals::arbeitsdaten->letztesSpeichern > plusMinuten(jetzt(), -n)) {
        co_await Logging::insertElement(
            QStringLiteral("Programm war weniger als %1 min aus").arg(n));
    } else {
        globals::arbeitsdaten.set(Arbeitsdaten::create());
        co_await Logging::insertElement(
            QStringLiteral("Programmneustart. Programm war Länger als %1 min aus").arg(n));
        // Saved at once: the evaluate-now run below reloads the working data
        // from the store and would otherwise bring the old counters back.
        co_await speicherDaten("arbeitsdaten");
    }

    Config& c = *globals::config;
    const int presets[] = {c.ladebegrenzungB1, c.ladebegrenzungB2, c.ladebegrenzungB3,
                           c.ladebegrenzungB4, c.ladebegrenzungB5, c.ladebegrenzungB6};
    // The limit has to equal one of the six presets; any other value falls back to the first one,
    // and the correction is stored so that the next load finds it.
    if (std::find(std::begin(presets), std::end(presets), c.ladebegrenzung) == std::end(presets)) {
        c.ladebegrenzung = c.ladebegrenzungB1;
        co_await speicherDaten("config");
    }

    // Whatever the cloud does, the start-up goes on to show the window; what
    // this run saved before the error stays saved.
    try {
        co_await ladenAuswertungAusfuehrung();
    } catch (const std::exception& e) {
        ausgabe(QStringLiteral("Auswertung beim Start abgebrochen: ") +
                QString::fromUtf8(e.what()));
    }
}

// Catches nothing, unlike programmStart: an exception from a step ends the cycle there, and the
// later steps wait for another run.
QCoro::Task<> ablauf() {
    globals::client = Programmart::PC;
    co_await lade(zyklusSchluessel);

    // External requests: at most one per cycle, a start wins over a stop.
    if (globals::ladeKlimaKonfig->externErlaubt) {
        // If both flags are set, only the start is handled and ladenStop stays set for a later
        // cycle. Without externErlaubt neither flag is touched.
        if (globals::extern_->ladenStart) {
            globals::ladeKlimaKonfig->ladeProgrammArt = LadeProgrammArt::Beginnen_am;
            globals::ladeKlimaKonfig->ladenDatumZeit = jetzt();
            globals::extern_->ladenStart = false;
            co_await speicherDaten("extern");
            co_await speicherDaten("ladeKlimaKonfig");
        } else if (globals::extern_->ladenStop) {
            globals::ladeKlimaKonfig->stop = true;
            globals::extern_->ladenStop = false;
            co_await speicherDaten("extern");
            co_await speicherDaten("ladeKlimaKonfig");
        }
    }

    if (globals::ladeKlimaKonfig->changeToken) {
        // The flag is cleared only after the reset has returned; if the reset throws, the stored
        // flag is still set and the next cycle tries again.
        co_await globals::steuerung().tokenReset();
        globals::ladeKlimaKonfig->changeToken = false;
        co_await speicherDaten("ladeKlimaKonfig");
    }

    co_await ladeAutodaten();

    // With zyklus at 10, working data last saved more than 30 minutes ago is replaced by a fresh
    // record, so old command counters do not steer this cycle.
    if (plusMinuten(globals::arbeitsdaten->letztesSpeichern, globals::config->zyklus + 20) <
        jetzt()) {
        globals::arbeitsdaten.set(Arbeitsdaten::create());
        co_await speicherDaten("arbeitsdaten");
    }

    Fahrzeugsteuerung& s = globals::steuerung();
    // The time checks come first; the charging evaluation runs only if neither of them makes the
    // query due. The last line reads the record from globals again instead of through k, because
    // the await lies in between.
    const auto abfrageFaellig = [&]() -> QCoro::Task<bool> {
        const LadeKlimaKonfig& k = *globals::ladeKlimaKonfig;
        if (plusMinuten(k.letzteAbfrage, globals::config->zyklus) < jetzt()) {
            co_return true;
        }
        const int dauer = ladeDauer();
        // While charging, a query is also due once the estimated time to the limit has passed:
        // with dauer 12 and zyklus 60, after 12 minutes. The check for dauer > 0 matters because 0
        // means the limit is reached and would otherwise make nearly every cycle due.
        if (plusMinuten(k.letzteAbfrage, dauer) < jetzt() && dauer > 0 && k.charging) {
            co_return true;
        }
        if (co_await s.auswertungLademanagement(false)) {
            co_return true;
        }
        co_return globals::ladeKlimaKonfig->klimaSofortStarten;
    };
    const bool faellig = co_await abfrageFaellig();
    if (faellig) {
        ausgabe(globals::configProxyServer->dbUserName +
                QStringLiteral(" *****Hole Autodaten Zyklus min oder Befehle*****"));
    }

    if (befehle() == Befehle::wenig || faellig) {
        co_await s.holeAutodaten();
        ausgabe(QStringLiteral("Befehl Wenig oder Normaldurchlauf"));
        co_await s.auswertungLademanagement(true);
        co_await s.auswertungKlimamanagement();
        co_await statistikAktualisieren();
    }

    // The counters are read again so that changes made during the first round count. wenig always
    // brings a second round, viel only in a cycle that was due; the wait separates the two
    // queries.
    const auto stufe = befehle();
    if (stufe == Befehle::wenig || (faellig && stufe == Befehle::viel)) {
        co_await uhr().warte(30);
        co_await s.holeAutodaten();
        ausgabe(QStringLiteral("Befehl wenig oder normaldurchlauf & Befehl viel"));
        co_await s.auswertungLademanagement(false);
        co_await s.auswertungKlimamanagement();
        co_await statistikAktualisieren();
    }

    // A press within 60 seconds of the last query is not lost: the flag stays set until a later
    // cycle passes the check.
    if (globals::ladeKlimaKonfig->buttonHoleAutoDaten &&
        globals::ladeKlimaKonfig->letzteAbfrage.addSecs(60) < jetzt()) {
        co_await s.holeAutodaten();
        globals::ladeKlimaKonfig->buttonHoleAutoDaten = false;
        co_await speicherDaten("ladeKlimaKonfig");
    }

    ausgabe(globals::configProxyServer->dbUserName + QStringLiteral(" nach der Schleife"));
}

// Returns null for a schedule that cannot be read, and then nothing has been started. Otherwise
// the caller owns the running timer.
std::unique_ptr<MinutenTakt> cronJob(const QString& zeitplan,
                                     std::function<QCoro::Task<>()> zyklus) {
    const auto plan = Zeitplan::lies(zeitplan);
    if (!plan) {
        ausgabe(QStringLiteral("Cron-Error"));
        return nullptr;
    }
    auto takt = std::make_unique<MinutenTakt>(*plan, std::move(zyklus));
    takt->starte();
    return takt;
}

MinutenTakt* cronJobMinute() {
    // The static owns the timer for the rest of the process; the returned pointer is only
    // borrowed. Another call replaces the timer and leaves earlier pointers dangling.
    static std::unique_ptr<MinutenTakt> takt;
    takt = cronJob(QStringLiteral("*/1 * * * *"), [] { return ablauf(); });
    return takt.get();
}

void backgroundFetchHeadlessTask(const QString& taskId,
                                 const std::function<void(const QString&)>& fertig) {
    fertig(taskId);
}
