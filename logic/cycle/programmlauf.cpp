#include "cycle/programmlauf.h"

#include <qcoro/qcorotimer.h>
#include <QCoreApplication>
#include <QPointer>
#include <chrono>
#include <cstdlib>
#include <exception>
#include <optional>

#include "cloud/befehlsmitschnitt.h"
#include "cloud/daciabefehle.h"
#include "control/ladeauftrag.h"
#include "core/async.h"
#include "core/ausgabe.h"
#include "core/clock.h"
#include "core/fehler.h"
#include "core/laufzeit.h"
#include "core/signalwaechter.h"
#include "cycle/minutentakt.h"
#include "cycle/sequenzen.h"
#include "cycle/serverkonto.h"
#include "state/globals.h"
#include "store/dbservice.h"
#include "store/fahrzeugzugriff.h"
#include "store/logeintrag.h"
#include "store/serverspeicher.h"
#include "store/speicherdaten.h"

namespace {

using S = Schluessel;
using Art = Befehlsgrund::Art;

Unerwartet<Befehlsgrund> grund(Art art, QString text = {}) {
    return unerwartet(Befehlsgrund{art, 0, std::move(text)});
}

// An error that ended a command: no answer from the cloud, or another fault.
Befehlsgrund abbruch(const std::exception& e) {
    const bool transport = dynamic_cast<const TransportFehler*>(&e) != nullptr;
    return {transport ? Art::keineAntwort : Art::fehler, 0, QString::fromUtf8(e.what())};
}

// Why a command to the car went nowhere when the cloud cannot be reached at all.
std::optional<Befehlsgrund> keinKontakt() {
    switch (globals::config->daciaKontaktMode) {
        case DaciaKontaktMode::An:
            break;
        case DaciaKontaktMode::Stunden:
            return Befehlsgrund{Art::kontaktPause};
        default:
            return Befehlsgrund{Art::kontaktAus};
    }
    if (!DaciaBefehle::hatSitzung()) {
        return Befehlsgrund{Art::keineAnmeldung};
    }
    return std::nullopt;
}

// A setting's command: done once the record is saved.
QCoro::Task<Befehlsausgang> gespeichert(Schluessel key) {
    try {
        co_await speicherDaten(key);
    } catch (const std::exception& e) {
        co_return unerwartet(abbruch(e));
    }
    co_return Befehlsausgang{};
}

// What is pending in the store is written, or kept in the file beside it
// when it cannot be (the store says which); the exit status says whether
// anything did not reach the store itself.
int speicherSchliessen() {
    return DBservice::schliessen() == Schlussstand::gespeichert ? 0 : kEndeUngeschrieben;
}

}  // namespace

// Counts a piece of the run's work (start-up, cycle) while it lives.
class Programmlauf::Arbeit {
  public:
    explicit Arbeit(Programmlauf& lauf) : lauf_(&lauf) { ++lauf.arbeiten_; }
    ~Arbeit() {
        if (lauf_) {
            --lauf_->arbeiten_;
            emit lauf_->arbeitBeendet();
        }
    }
    Arbeit(const Arbeit&) = delete;
    Arbeit& operator=(const Arbeit&) = delete;

  private:
    QPointer<Programmlauf> lauf_;
};

// Holds a command for as long as it runs; a second one of the same kind, or
// any once the run ends, does not get it.
class Programmlauf::Belegung {
  public:
    Belegung(Programmlauf& lauf, Befehl befehl)
        : lauf_(&lauf), befehl_(befehl), frei_(!lauf.endet_ && !lauf.laeuft(befehl)) {
        if (frei_) {
            lauf.laufend_[size_t(befehl_)] = true;
            ++lauf.arbeiten_;
            emit lauf.befehlLaeuft(befehl_, true);
        }
    }
    ~Belegung() {
        if (frei_ && lauf_) {
            lauf_->laufend_[size_t(befehl_)] = false;
            --lauf_->arbeiten_;
            emit lauf_->befehlLaeuft(befehl_, false);
            emit lauf_->arbeitBeendet();
        }
    }
    Belegung(const Belegung&) = delete;
    Belegung& operator=(const Belegung&) = delete;

    explicit operator bool() const { return frei_; }

  private:
    QPointer<Programmlauf> lauf_;
    Befehl befehl_;
    bool frei_;
};

Programmlauf::Programmlauf(QString version, QString dokumente, QObject* parent)
    : QObject(parent), version_(std::move(version)), dokumente_(std::move(dokumente)) {
    laufzeit().programmlauf = this;
}

Programmlauf::~Programmlauf() {
    if (laufzeit().programmlauf == this) {
        laufzeit().programmlauf = nullptr;
    }
}

Programmlauf& Programmlauf::aktuell() {
    Laufzeit& l = laufzeit();
    if (l.programmlauf != nullptr) {
        return *l.programmlauf;
    }
    if (!l.ersatzlauf) {
        l.ersatzlauf =
            std::make_shared<Programmlauf>(globals::appVersion, globals::appDocumentsPath);
        // The stand-in is no run of the process: the next one made is.
        l.programmlauf = nullptr;
    }
    return *l.ersatzlauf;
}

QCoro::Task<> Programmlauf::starte(std::function<QCoro::Task<>()> geladen) {
    QPointer<Programmlauf> selbst(this);
    {
        Arbeit arbeit(*this);
        try {
            co_await programmStartLaden(version_, dokumente_);
        } catch (const std::exception& e) {
            // The program runs on the defaults of what could not be read.
            ausgabe(QStringLiteral("Start: ") + QString::fromUtf8(e.what()), Vorrang::warnung);
        }
        if (geladen && selbst && !endet_) {
            try {
                co_await geladen();
            } catch (const std::exception& e) {
                ausgabe(QStringLiteral("Start: ") + QString::fromUtf8(e.what()), Vorrang::warnung);
            }
        }
        if (!selbst) {
            co_return;
        }
        if (!endet_) {
            // Whatever the cloud does, the start-up goes on; what this run
            // saved before an error stays saved.
            try {
                co_await ladenAuswertungAusfuehrung();
            } catch (const std::exception& e) {
                ausgabe(QStringLiteral("Auswertung beim Start abgebrochen: ") +
                            QString::fromUtf8(e.what()),
                        Vorrang::warnung);
            } catch (...) {
                ausgabe(QStringLiteral("Auswertung beim Start abgebrochen"), Vorrang::warnung);
            }
        }
        if (!selbst) {
            co_return;
        }
        if (!endet_) {
            takt_ = cronJobMinute([this] { return zyklus(); });
        }
    }
    emit selbst->gestartet();
}

QCoro::Task<> Programmlauf::zyklus() {
    if (endet_) {
        co_return;
    }
    QPointer<Programmlauf> selbst(this);
    Arbeit arbeit(*this);
    try {
        co_await ablauf();
    } catch (...) {
        if (selbst) {
            ++selbst->abgebrochen_;
        }
        throw;  // the scheduler writes it out and goes on
    }
}

QCoro::Task<int> Programmlauf::beende() {
    QPointer<Programmlauf> selbst(this);
    endet_ = true;
    // No further minute, and none missed is made up.
    takt_.reset();
    while (selbst && (selbst->arbeiten_ > 0 || laufendeAufgabenVorDemEnde() > 0)) {
        co_await QCoro::sleepFor(std::chrono::milliseconds(10));
    }
    // The other installation need not wait for the lease to run out.
    try {
        co_await gibAutoFrei();
    } catch (const std::exception& e) {
        ausgabe(QStringLiteral("Fahrzeugzugriff: ") + QString::fromUtf8(e.what()),
                Vorrang::warnung);
    }
    const int status = speicherSchliessen();
    diagnose(QStringLiteral("kelvaro: ended"), Vorrang::info);
    co_return status;
}

int Programmlauf::ausfuehren(std::function<QCoro::Task<>()> geladen,
                             std::function<void()> vorDemEnde) {
    Signalwaechter signale([this](int nummer) { signal(nummer); });
    if (!signale.bereit()) {
        diagnose(QStringLiteral("kelvaro: cannot watch for SIGTERM; not started"), Vorrang::fehler);
        return 1;
    }
    ohneWarten(starte(std::move(geladen)));
    QCoreApplication::exec();
    if (vorDemEnde) {
        vorDemEnde();
    }
    // Events are handled here without an event loop of their own: a quit
    // that comes meanwhile (another window closing) cannot cut the end short.
    QCoro::Task<int> ende = beende();
    while (!ende.isReady()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return QCoro::waitFor(std::move(ende));
}

void Programmlauf::signal(int nummer) {
    if (signalErhalten_) {
        // A second signal: the user does not want to wait for the cycle.
        diagnose(QStringLiteral("kelvaro: signal %1 again, ending at once").arg(nummer),
                 Vorrang::info);
        DBservice::schliessen();
        std::_Exit(1);
    }
    signalErhalten_ = true;
    diagnose(QStringLiteral("kelvaro: signal %1, ending after the running cycle").arg(nummer),
             Vorrang::info);
    QCoreApplication::quit();
}

QCoro::Task<Befehlsausgang> Programmlauf::auswerten(Befehlsart art, std::optional<bool> laedt) {
    Befehlsmitschnitt mitschnitt;
    std::optional<Befehlsgrund> fehler;
    try {
        co_await ladenAuswertungAusfuehrung();
    } catch (const std::exception& e) {
        fehler = abbruch(e);
    }
    // The command's own answer first: it may have gone out before an error.
    if (const auto ergebnis = mitschnitt.ergebnis(art)) {
        if (*ergebnis) {
            co_return Befehlsausgang{};
        }
        co_return unerwartet(ergebnis->error());
    }
    if (fehler) {
        co_return unerwartet(*fehler);
    }
    if (globals::configProxyServer->proxyBenutzen) {
        // With server use the evaluation is the minute cycle's.
        co_return grund(Art::naechsterZyklus);
    }
    if (const auto kein = keinKontakt()) {
        co_return unerwartet(*kein);
    }
    if (laedt && globals::ladeKlimaKonfig->charging == *laedt) {
        co_return grund(Art::nichtNoetig);
    }
    co_return grund(Art::naechsterZyklus);
}

QCoro::Task<Befehlsausgang> Programmlauf::ladenSofort(QString logzeile) {
    Belegung belegt(*this, Befehl::ladenSofort);
    if (!belegt) {
        co_return grund(Art::beschaeftigt);
    }
    try {
        sofortLadenSetzen(*globals::ladeKlimaKonfig);
        co_await insertElement(logzeile);
        co_await speicherDaten(S::ladeKlimaKonfig);
        co_await speicherDaten(S::arbeitsdaten);
    } catch (const std::exception& e) {
        co_return unerwartet(abbruch(e));
    }
    co_return co_await auswerten(Befehlsart::ladenStart, true);
}

QCoro::Task<Befehlsausgang> Programmlauf::ladenStoppen(QString logzeile) {
    Belegung belegt(*this, Befehl::ladenStoppen);
    if (!belegt) {
        co_return grund(Art::beschaeftigt);
    }
    try {
        stopSetzen(*globals::ladeKlimaKonfig);
        co_await insertElement(logzeile);
        co_await speicherDaten(S::ladeKlimaKonfig);
    } catch (const std::exception& e) {
        co_return unerwartet(abbruch(e));
    }
    co_return co_await auswerten(Befehlsart::ladenStopp, false);
}

QCoro::Task<Befehlsausgang> Programmlauf::klimaSofort() {
    Belegung belegt(*this, Befehl::klimaSofort);
    if (!belegt) {
        co_return grund(Art::beschaeftigt);
    }
    globals::ladeKlimaKonfig->klimaSofortStarten = true;
    ohneWarten(insertElement(QStringLiteral("Klima sofort Start Button gedrückt")));
    try {
        // The evaluation reloads the programme from the store first, so it
        // may only start once the request is saved there.
        co_await speicherDaten(S::ladeKlimaKonfig);
    } catch (const std::exception& e) {
        co_return unerwartet(abbruch(e));
    }
    co_return co_await auswerten(Befehlsart::klimaStart, std::nullopt);
}

QCoro::Task<Befehlsausgang> Programmlauf::aktualisieren(QString logzeile) {
    Belegung belegt(*this, Befehl::aktualisieren);
    if (!belegt) {
        co_return grund(Art::beschaeftigt);
    }
    try {
        if (globals::config->logGenau) {
            co_await insertElement(logzeile);
        }
        globals::ladeKlimaKonfig->buttonHoleAutoDaten = true;
        // Waited for: the evaluation reloads the record from the store first
        // and would otherwise read the flag as it was.
        co_await speicherDaten(S::ladeKlimaKonfig);
        co_await ladenAuswertungAusfuehrung();
    } catch (const std::exception& e) {
        co_return unerwartet(abbruch(e));
    }
    if (globals::configProxyServer->proxyBenutzen || !globals::arbeitsdaten->batteryHoleFehler) {
        co_return Befehlsausgang{};
    }
    if (const auto kein = keinKontakt()) {
        co_return unerwartet(*kein);
    }
    // The cloud answered the battery query, but not with the car's data.
    co_return grund(Art::abgelehnt);
}

QCoro::Task<Befehlsausgang> Programmlauf::ladebegrenzungWaehlen(int prozent) {
    Belegung belegt(*this, Befehl::ladebegrenzung);
    if (!belegt) {
        co_return grund(Art::beschaeftigt);
    }
    Config& c = *globals::config;
    const int presets[] = {c.ladebegrenzungB1, c.ladebegrenzungB2, c.ladebegrenzungB3,
                           c.ladebegrenzungB4, c.ladebegrenzungB5, c.ladebegrenzungB6};
    // The start-up would put any other value back to the first preset.
    if (std::find(std::begin(presets), std::end(presets), prozent) == std::end(presets)) {
        co_return grund(Art::ungueltig);
    }
    c.ladebegrenzung = prozent;
    co_return co_await gespeichert(S::config);
}

QCoro::Task<Befehlsausgang> Programmlauf::kontaktModusWaehlen(DaciaKontaktMode modus) {
    Belegung belegt(*this, Befehl::kontakt);
    if (!belegt) {
        co_return grund(Art::beschaeftigt);
    }
    Config& c = *globals::config;
    c.daciaKontaktMode = modus;
    // A pause starts from now, also when one runs; "An" and "Aus" leave the
    // end of the last pause as it was.
    if (modus == DaciaKontaktMode::Stunden) {
        c.daciaAbfrageAusBis = jetzt().addSecs(qint64(c.daciaAbfrageAusStd) * 3600);
    }
    co_return co_await gespeichert(S::config);
}

QCoro::Task<Befehlsausgang> Programmlauf::pauseDauerWaehlen(int stunden) {
    Belegung belegt(*this, Befehl::kontakt);
    if (!belegt) {
        co_return grund(Art::beschaeftigt);
    }
    globals::config->daciaAbfrageAusStd = stunden;
    co_return co_await gespeichert(S::config);
}

namespace {

// Where a record a screen changes lives: its registry slot and its key in the store.
template <class T>
struct Ablage;
template <>
struct Ablage<Config> {
    static auto& slot() { return globals::config; }
    static constexpr S key = S::config;
};
template <>
struct Ablage<LadeKlimaKonfig> {
    static auto& slot() { return globals::ladeKlimaKonfig; }
    static constexpr S key = S::ladeKlimaKonfig;
};
template <>
struct Ablage<DaciaAnmeldedaten> {
    static auto& slot() { return globals::daciaAnmeldedaten; }
    static constexpr S key = S::daciaAnmeldedaten;
};
template <>
struct Ablage<ConfigProxyServer> {
    static auto& slot() { return globals::configProxyServer; }
    static constexpr S key = S::proxydaten;
};
template <>
struct Ablage<Statistik> {
    static auto& slot() { return globals::statistik; }
    static constexpr S key = S::statistik;
};
template <>
struct Ablage<Logging> {
    static auto& slot() { return globals::logging; }
    static constexpr S key = S::logging;
};

// Without a server account every operation fails with the same text.
class OhneServerkonto : public Serverkonto {
  public:
    QCoro::Task<QString> anlegen(ConfigProxyServer) override { co_return kText; }
    QCoro::Task<QString> testeZugang(ConfigProxyServer) override { co_return kText; }
    QCoro::Task<QString> passwortAendern(ConfigProxyServer, QString) override { co_return kText; }
    QCoro::Task<QString> loeschen(ConfigProxyServer) override { co_return kText; }
    QCoro::Task<> paaren() override {
        throw std::runtime_error(kText.toStdString());
        co_return;
    }
    QCoro::Task<QString> nutzungMelden() override { co_return kText; }

  private:
    inline static const QString kText = QStringLiteral("Kein Serverzugang");
};

}  // namespace

template <class T>
QCoro::Task<Befehlsausgang> Programmlauf::aendere(std::function<void(T&)> aendern) {
    // Counted as the run's work, so that an end meanwhile waits for the save.
    Arbeit arbeit(*this);
    aendereOhneSpeichern(std::move(aendern));
    co_return co_await gespeichert(Ablage<T>::key);
}

template <class T>
void Programmlauf::aendereOhneSpeichern(std::function<void(T&)> aendern) {
    T neu = *Ablage<T>::slot().get();
    aendern(neu);
    Ablage<T>::slot().set(std::move(neu));
}

template void Programmlauf::aendereOhneSpeichern(std::function<void(ConfigProxyServer&)>);

QCoro::Task<Befehlsausgang> Programmlauf::serverEinstellungenSpeichern(ConfigProxyServer neu) {
    Arbeit arbeit(*this);
    const ServerSitzung sitzung;
    globals::configProxyServer.set(std::move(neu));
    for (const S key : {S::proxydaten, S::arbeitsdaten, S::daciaAnmeldedaten, S::config,
                        S::ladeKlimaKonfig, S::extern_}) {
        const Befehlsausgang ausgang = co_await gespeichert(key);
        if (!ausgang) {
            co_return ausgang;
        }
    }
    co_return Befehlsausgang{};
}

template QCoro::Task<Befehlsausgang> Programmlauf::aendere(std::function<void(Config&)>);
template QCoro::Task<Befehlsausgang> Programmlauf::aendere(std::function<void(LadeKlimaKonfig&)>);
template QCoro::Task<Befehlsausgang> Programmlauf::aendere(std::function<void(DaciaAnmeldedaten&)>);
template QCoro::Task<Befehlsausgang> Programmlauf::aendere(std::function<void(ConfigProxyServer&)>);
template QCoro::Task<Befehlsausgang> Programmlauf::aendere(std::function<void(Statistik&)>);
template QCoro::Task<Befehlsausgang> Programmlauf::aendere(std::function<void(Logging&)>);

QCoro::Task<Erwartet<QString, QString>> Programmlauf::anmeldungTesten(
    std::shared_ptr<DaciaAnmeldedaten> kopie) {
    Arbeit arbeit(*this);
    // One test login at a time, from the screen or a terminal: each puts its
    // copy into the registry and afterwards back what it found there, so two
    // at once would leave one of the copies in place.
    QPointer<Programmlauf> selbst(this);
    while (anmeldungLaeuft_) {
        co_await QCoro::sleepFor(std::chrono::milliseconds(20));
        if (!selbst) {
            co_return unerwartet(QString());
        }
    }
    anmeldungLaeuft_ = true;
    // Released however this ends, also when the task is dropped unfinished.
    const auto frei = std::shared_ptr<void>(nullptr, [selbst](void*) {
        if (selbst) {
            selbst->anmeldungLaeuft_ = false;
        }
    });
    const std::shared_ptr<DaciaAnmeldedaten> gemerkt = globals::daciaAnmeldedaten.get();
    globals::daciaAnmeldedaten.set(std::move(kopie));
    Erwartet<QString, QString> ergebnis = unerwartet(QString());
    try {
        DaciaBefehle befehle;
        ergebnis = co_await befehle.anmeldung();
    } catch (const std::exception&) {
    }
    globals::daciaAnmeldedaten.set(gemerkt);
    ohneWarten(speicherDaten(S::daciaAnmeldedaten));
    co_return ergebnis;
}

Serverkonto& Programmlauf::serverkonto() {
    if (!serverkonto_) {
        serverkonto_ = std::make_shared<OhneServerkonto>();
    }
    return *serverkonto_;
}

void Programmlauf::setzeServerkonto(std::shared_ptr<Serverkonto> konto) {
    serverkonto_ = std::move(konto);
}
