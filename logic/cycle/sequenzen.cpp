#include "cycle/sequenzen.h"

#include <span>

#include "cloud/cloudrunde.h"
#include "control/ladeauftrag.h"
#include "core/ausgabe.h"
#include "core/clock.h"
#include "cycle/fahrzeugsteuerung.h"
#include "cycle/minutentakt.h"
#include "state/globals.h"
#include "store/fahrzeugzugriff.h"
#include "store/ladedaten.h"
#include "store/logeintrag.h"
#include "store/serverspeicher.h"
#include "store/speicherdaten.h"

namespace {

using S = Schluessel;

// The key groups each step loads, in their order.
constexpr Schluessel startSchluessel[] = {S::lokaleDaten, S::arbeitsdaten, S::config, S::logging};
constexpr Schluessel zyklusSchluessel[] = {
    S::config,  S::ladeKlimaKonfig, S::daciaAnmeldedaten, S::arbeitsdaten,
    S::logging, S::extern_,         S::proxydaten};
constexpr Schluessel auswertungSchluessel[] = {
    S::lokaleDaten,     S::arbeitsdaten, S::daciaAnmeldedaten, S::proxydaten, S::config,
    S::ladeKlimaKonfig, S::extern_,      S::statistik,         S::logging};

QCoro::Task<> lade(std::span<const Schluessel> keys) {
    for (const Schluessel key : keys) {
        co_await ladeDaten(key);
    }
}

QDateTime plusMinuten(const QDateTime& t, qint64 minuten) {
    return t.addSecs(minuten * 60);
}

// Statistics work on the freshly loaded record.
QCoro::Task<> statistikAktualisieren() {
    co_await ladeDaten(S::statistik);
    co_await globals::steuerung().statistikSetzen();
}

// External requests: at most one per cycle, a start wins over a stop.
QCoro::Task<> externeAnforderungen() {
    if (!globals::ladeKlimaKonfig->externErlaubt) {
        co_return;
    }
    if (globals::extern_->ladenStart) {
        sofortLadenSetzen(*globals::ladeKlimaKonfig);
        globals::extern_->ladenStart = false;
    } else if (globals::extern_->ladenStop) {
        stopSetzen(*globals::ladeKlimaKonfig);
        globals::extern_->ladenStop = false;
    } else {
        co_return;
    }
    co_await speicherDaten(S::extern_);
    co_await speicherDaten(S::ladeKlimaKonfig);
}

// Whether the car must be queried in this cycle: the query cycle has passed,
// the charge should have reached the limit by now, a rule wants to act, or
// a climate start is pending.
QCoro::Task<bool> abfrageFaellig(Fahrzeugsteuerung& s) {
    const LadeKlimaKonfig& k = *globals::ladeKlimaKonfig;
    if (plusMinuten(k.letzteAbfrage, globals::config->zyklus) < jetzt()) {
        co_return true;
    }
    const int dauer = ladeDauer();
    if (plusMinuten(k.letzteAbfrage, dauer) < jetzt() && dauer > 0 && k.charging) {
        co_return true;
    }
    if (co_await s.auswertungLademanagement(false)) {
        co_return true;
    }
    co_return globals::ladeKlimaKonfig->klimaSofortStarten;
}

// One pass of querying and evaluating; the second pass of a cycle only
// follows up on its commands and sends none of its own charge commands.
QCoro::Task<> durchlauf(Fahrzeugsteuerung& s, bool ausfuehren, const QString& meldung) {
    co_await s.holeAutodaten();
    ausgabe(meldung);
    co_await s.auswertungLademanagement(ausfuehren);
    co_await s.auswertungKlimamanagement();
    co_await statistikAktualisieren();
}

}  // namespace

std::optional<Befehle> befehle() {
    return befehle(*globals::arbeitsdaten);
}

QCoro::Task<> ladeDatenHoleAutodaten() {
    co_await lade(auswertungSchluessel);
    if (globals::configProxyServer->proxyBenutzen) {
        co_await ladeAutodaten();
    } else {
        co_await globals::steuerung().holeAutodaten();
    }
}

QCoro::Task<> ladenAuswertungAusfuehrung() {
    const cloud::Runde runde;
    const ServerSitzung sitzung;
    co_await ladeDatenHoleAutodaten();
    if (!globals::configProxyServer->proxyBenutzen) {
        Fahrzeugsteuerung& s = globals::steuerung();
        co_await s.auswertungLademanagement(true);
        co_await s.auswertungKlimamanagement();
        co_await statistikAktualisieren();
    }
    co_await speicherDaten(S::arbeitsdaten);
}

QCoro::Task<> programmStartLaden(QString version, QString dokumente) {
    globals::appVersion = version;
    globals::client = Programmart::PC;
    globals::appDocumentsPath = dokumente;
    co_await lade(startSchluessel);

    const int n = globals::config->neustartMinuten;
    if (globals::arbeitsdaten->letztesSpeichern > plusMinuten(jetzt(), -n)) {
        co_await insertElement(QStringLiteral("Programm war weniger als %1 min aus").arg(n));
    } else {
        globals::arbeitsdaten.set(Arbeitsdaten::create());
        co_await insertElement(
            QStringLiteral("Programmneustart. Programm war Länger als %1 min aus").arg(n));
        // Saved at once: the evaluate-now run reloads the working data from
        // the store and would otherwise bring the old counters back.
        co_await speicherDaten(S::arbeitsdaten);
    }

    Config& c = *globals::config;
    const int presets[] = {c.ladebegrenzungB1, c.ladebegrenzungB2, c.ladebegrenzungB3,
                           c.ladebegrenzungB4, c.ladebegrenzungB5, c.ladebegrenzungB6};
    if (std::find(std::begin(presets), std::end(presets), c.ladebegrenzung) == std::end(presets)) {
        c.ladebegrenzung = c.ladebegrenzungB1;
        co_await speicherDaten(S::config);
    }
}

QCoro::Task<> ablauf() {
    const cloud::Runde runde;
    const ServerSitzung sitzung;
    globals::client = Programmart::PC;
    co_await lade(zyklusSchluessel);

    // With two installations on one server only the lease holder talks to
    // the car; the other one takes the car's data and the statistics from
    // the server. What the user sets there (charge now, a programme, the
    // limit) reaches the car through the holder's next cycle.
    QCoro::Task<Autozugriff> anfrage = darfZumAuto();
    const Autozugriff zugriff = co_await std::move(anfrage);
    if (!zugriff.erlaubt) {
        co_await ladeAutodaten();
        co_await ladeDaten(S::statistik);
        ausgabe(globals::configProxyServer->dbUserName +
                QStringLiteral(" Fahrzeug über die andere Installation"));
        co_return;
    }
    if (zugriff.bis.isValid()) {
        cloud::begrenzeRunde(zugriff.bis);
    }

    co_await externeAnforderungen();

    if (globals::ladeKlimaKonfig->changeToken) {
        co_await globals::steuerung().tokenReset();
        globals::ladeKlimaKonfig->changeToken = false;
        co_await speicherDaten(S::ladeKlimaKonfig);
    }

    co_await ladeAutodaten();

    if (plusMinuten(globals::arbeitsdaten->letztesSpeichern, qint64(globals::config->zyklus) + 20) <
        jetzt()) {
        globals::arbeitsdaten.set(Arbeitsdaten::create());
        co_await speicherDaten(S::arbeitsdaten);
    }

    Fahrzeugsteuerung& s = globals::steuerung();
    const bool faellig = co_await abfrageFaellig(s);
    if (faellig) {
        ausgabe(globals::configProxyServer->dbUserName +
                QStringLiteral(" *****Hole Autodaten Zyklus min oder Befehle*****"));
    }

    if (befehle() == Befehle::wenig || faellig) {
        co_await durchlauf(s, true, QStringLiteral("Befehl Wenig oder Normaldurchlauf"));
    }

    const auto stufe = befehle();
    if (stufe == Befehle::wenig || (faellig && stufe == Befehle::viel)) {
        co_await uhr().warte(30);
        co_await durchlauf(s, false,
                           QStringLiteral("Befehl wenig oder normaldurchlauf & Befehl viel"));
    }

    if (globals::ladeKlimaKonfig->buttonHoleAutoDaten &&
        globals::ladeKlimaKonfig->letzteAbfrage.addSecs(60) < jetzt()) {
        co_await s.holeAutodaten();
        globals::ladeKlimaKonfig->buttonHoleAutoDaten = false;
        co_await speicherDaten(S::ladeKlimaKonfig);
    }

    ausgabe(globals::configProxyServer->dbUserName + QStringLiteral(" nach der Schleife"));
}

std::unique_ptr<MinutenTakt> cronJob(const QString& zeitplan,
                                     std::function<QCoro::Task<>()> zyklus) {
    const auto plan = Zeitplan::lies(zeitplan);
    if (!plan) {
        ausgabe(QStringLiteral("Cron-Error"), Vorrang::fehler);
        return nullptr;
    }
    auto takt = std::make_unique<MinutenTakt>(*plan, std::move(zyklus));
    takt->starte();
    return takt;
}

std::unique_ptr<MinutenTakt> cronJobMinute(std::function<QCoro::Task<>()> zyklus) {
    return cronJob(QStringLiteral("*/1 * * * *"), std::move(zyklus));
}

void backgroundFetchHeadlessTask(const QString& taskId,
                                 const std::function<void(const QString&)>& fertig) {
    fertig(taskId);
}
