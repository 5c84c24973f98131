#pragma once

#include <qcoro/qcorotask.h>
#include <QObject>
#include <QString>
#include <array>
#include <functional>
#include <memory>
#include <optional>

#include "core/befehlsgrund.h"
#include "records/aufzaehlungen.h"
#include "records/configproxyserver.h"
#include "records/daciaanmeldedaten.h"

class MinutenTakt;
class Serverkonto;

// The user's commands. Each runs at most once at a time, whoever gives it
// (a card, the tray, a test).
enum class Befehl {
    ladenSofort,
    ladenStoppen,
    klimaSofort,
    aktualisieren,
    ladebegrenzung,
    kontakt,  // the last
};

// What a user's command came to: done (for a command to the car: sent, and
// accepted by the car maker's cloud), or why not.
using Befehlsausgang = Erwartet<void, Befehlsgrund>;

// The exit status when changes to the store could not be written at the end.
inline constexpr int kEndeUngeschrieben = 3;

// The program's run, the same in every mode (window, service, tests,
// benchmarks): the start-up in one order, the minute scheduler, the orderly
// end, and the user's commands. The window and the tray call the commands and
// only show what they report.
class Programmlauf : public QObject {
    Q_OBJECT
  public:
    Programmlauf(QString version, QString dokumente, QObject* parent = nullptr);
    ~Programmlauf() override;

    // The run this process made; in a test that builds a card alone, one made
    // on first use (never started).
    static Programmlauf& aktuell();

    // The start-up, in this order for every mode: load the records (no cloud
    // contact), call `geladen` (the window shows itself there and may wait
    // until it is on screen), run the first evaluation, then start the minute
    // scheduler. The scheduler starts last, so that the first cycle never
    // runs alongside the start-up's evaluation on the same records, as in a
    // start-up that builds the window only after it. An error in a step is
    // written out and the start-up goes on; `gestartet` follows in any case.
    QCoro::Task<> starte(std::function<QCoro::Task<>()> geladen = {});

    // The orderly end: no new minute, no new command; the running start-up,
    // cycle and commands and what they started without waiting finish, then
    // the store is closed. The exit status: 0, or kEndeUngeschrieben. Never
    // to be started with ohneWarten, whose tasks it waits for.
    QCoro::Task<int> beende();

    // Runs the program: the start-up, the event loop until quit() or SIGTERM,
    // SIGINT or SIGHUP, then `vorDemEnde` (the window goes) and the orderly
    // end; a second signal meanwhile ends the process at once. The exit
    // status of beende(), or 1 when the signals cannot be watched.
    int ausfuehren(std::function<QCoro::Task<>()> geladen = {},
                   std::function<void()> vorDemEnde = {});

    // The buttons' lines in the connection log: the window gives them in the
    // language in use, the same for a card and the tray.

    // Charge now: the programme "start at" now, and an evaluation that sends
    // the start when the car can take it.
    QCoro::Task<Befehlsausgang> ladenSofort(
        QString logzeile = QStringLiteral("Sofort Laden Button gedrückt"));
    // Stop charging: the stop request, and an evaluation that sends the pause.
    QCoro::Task<Befehlsausgang> ladenStoppen(
        QString logzeile = QStringLiteral("Stopp-Button gedrückt"));
    // Climate now: the immediate climate start, and an evaluation that sends it.
    QCoro::Task<Befehlsausgang> klimaSofort();
    // Refresh now: the car's data from the cloud (from the server with server
    // use on), and an evaluation. The log line only with detailed logging.
    QCoro::Task<Befehlsausgang> aktualisieren(
        QString logzeile = QStringLiteral("Vordergrund Button"));
    // The charge limit, one of the six presets; the next cycle applies it.
    QCoro::Task<Befehlsausgang> ladebegrenzungWaehlen(int prozent);
    // The contact mode: An, Aus, or Stunden, which starts a pause of the set
    // number of hours from now.
    QCoro::Task<Befehlsausgang> kontaktModusWaehlen(DaciaKontaktMode modus);
    // The length of a contact pause in hours; it starts no pause.
    QCoro::Task<Befehlsausgang> pauseDauerWaehlen(int stunden);

    // A change the user made on a screen: `aendern` gets the record as it is
    // now and changes what the user changed, so that what the cycle changed
    // meanwhile stays; the result replaces the registry's record and goes to
    // the store (and to the server with server use on). Whether it was
    // stored. For Config, LadeKlimaKonfig, DaciaAnmeldedaten,
    // ConfigProxyServer, Statistik and Logging.
    // In a coroutine, make the task in a statement of its own and await it
    // after: GCC 12 destroys the function object made for `aendern` twice
    // when it is a temporary of the co_await expression.
    template <class T>
    QCoro::Task<Befehlsausgang> aendere(std::function<void(T&)> aendern);

    // The same change in the registry only, for a step that stores it later
    // with the rest (the server screen's pairing).
    template <class T>
    void aendereOhneSpeichern(std::function<void(T&)> aendern);

    // The server screen's settings, stored with every record the server
    // shares, so that with server use on the server holds them all.
    QCoro::Task<Befehlsausgang> serverEinstellungenSpeichern(ConfigProxyServer neu);

    // The credentials screen's test login with its working copy: the cloud
    // client reads server and country from it and writes the session into
    // it; the registry's record is back afterwards, however the login ended.
    // The login's result text ("ok" or the step that failed), or no text
    // when it ended without one (an error's own text may quote a reply).
    // A second test login waits for the first.
    QCoro::Task<Erwartet<QString, QString>> anmeldungTesten(
        std::shared_ptr<DaciaAnmeldedaten> kopie);

    // The server account for the server screen; the start-up of the window
    // hands one in. Without one, every operation says so.
    Serverkonto& serverkonto();
    void setzeServerkonto(std::shared_ptr<Serverkonto> konto);

    bool laeuft(Befehl befehl) const { return laufend_[size_t(befehl)]; }
    // Nothing of the run at work: no start-up, cycle or command.
    bool ruht() const { return arbeiten_ == 0; }
    bool endet() const { return endet_; }
    // Cycles that an error ended since the start.
    int abgebrocheneZyklen() const { return abgebrochen_; }

  signals:
    // The start-up's first evaluation has ended, however it ended.
    void gestartet();
    // A command began or ended.
    void befehlLaeuft(Befehl befehl, bool laeuft);
    // The start-up, a cycle or a command has ended.
    void arbeitBeendet();

  private:
    class Arbeit;
    class Belegung;

    QCoro::Task<> zyklus();
    void signal(int nummer);
    // The evaluate-now run with the commands it sends taken down; what
    // became of the command of kind `art`. `laedt`: whether the command wants
    // the car charging, when that matters.
    QCoro::Task<Befehlsausgang> auswerten(Befehlsart art, std::optional<bool> laedt);

    QString version_;
    QString dokumente_;
    std::unique_ptr<MinutenTakt> takt_;
    std::shared_ptr<Serverkonto> serverkonto_;
    std::array<bool, size_t(Befehl::kontakt) + 1> laufend_{};
    int arbeiten_ = 0;
    int abgebrochen_ = 0;
    bool endet_ = false;
    bool signalErhalten_ = false;
    bool anmeldungLaeuft_ = false;
};
