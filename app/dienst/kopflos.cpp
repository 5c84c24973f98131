#include "dienst/kopflos.h"

#include <QCoreApplication>
#include <algorithm>
#include <cstdlib>
#include <exception>
#include <functional>

#include "core/async.h"
#include "core/ausgabe.h"
#include "core/clock.h"
#include "core/ereignis.h"
#include "cycle/minutentakt.h"
#include "cycle/sequenzen.h"
#include "dienst/endestatus.h"
#include "state/globals.h"
#include "store/dbservice.h"
#include "store/schluessel.h"

namespace {

// The whole connection log may be thousands of lines; after a gap in what
// was shown only its newest lines matter.
constexpr qsizetype maxLogZeilenAufEinmal = 50;

// What the log shows of an event; none for the step that only tells a window
// to redraw.
QString ereignisName(Ereignis e) {
    switch (e) {
        case Ereignis::neueFahrzeugdaten:
            return QStringLiteral("new vehicle data");
        case Ereignis::ladezustandBewertet:
            return {};
        case Ereignis::ladegrenzeErreicht:
            return QStringLiteral("charge limit reached, charging stopped");
        case Ereignis::programmLadestart:
            return QStringLiteral("programme charge started");
        case Ereignis::befehlAufgegeben:
            return QStringLiteral("command given up");
        case Ereignis::cloudUnerreichbar:
            return QStringLiteral("cloud unreachable");
        case Ereignis::cloudErreichbar:
            return QStringLiteral("cloud reachable again");
        case Ereignis::speicherGesperrt:
            return QStringLiteral("store locked by another program, changes held back");
        case Ereignis::speicherVoll:
            return QStringLiteral("disk full, changes held back");
        case Ereignis::speicherNurLesbar:
            return QStringLiteral("store read-only, changes not written");
        case Ereignis::speicherFehler:
            return QStringLiteral("store write failed, changes held back");
        case Ereignis::speicherWiederGut:
            return QStringLiteral("store fine again, changes written");
    }
    return QStringLiteral("event");
}

QString zeitstempel() {
    return jetzt().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// Counts a piece of work while it runs and shows what it logged when it ends,
// however it ends.
class Arbeit {
  public:
    Arbeit(int& laufend, std::function<void()> danach)
        : laufend_(laufend), danach_(std::move(danach)) {
        ++laufend_;
    }
    ~Arbeit() {
        --laufend_;
        danach_();
    }
    Arbeit(const Arbeit&) = delete;
    Arbeit& operator=(const Arbeit&) = delete;

  private:
    int& laufend_;
    std::function<void()> danach_;
};

}  // namespace

Kopflos::Kopflos(QString version, QString dokumente)
    : version_(std::move(version)),
      dokumente_(std::move(dokumente)),
      signale_([this](int nummer) { signal(nummer); }) {
    setzeEreignisempfaenger([](Ereignis e, const QString& text) {
        const QString name = ereignisName(e);
        if (name.isEmpty()) {
            return;
        }
        diagnose(zeitstempel() + QLatin1Char(' ') + name +
                 (text.isEmpty() ? QString() : QStringLiteral(": ") + text));
    });
    endeWarten_.setInterval(20);
    QObject::connect(&endeWarten_, &QTimer::timeout, [this] { pruefeEnde(); });
}

Kopflos::~Kopflos() {
    setzeEreignisempfaenger(nullptr);
}

int Kopflos::ausfuehren() {
    if (!signale_.bereit()) {
        diagnose(QStringLiteral("kelvaro: cannot watch for SIGTERM; not started"));
        return 1;
    }
    globals::appDocumentsPath = dokumente_;
    diagnose(QStringLiteral("kelvaro %1 running without a window on %2")
                 .arg(version_, DBservice::dateiPfad()));
    ohneWarten(anlauf());
    return QCoreApplication::exec();
}

QCoro::Task<> Kopflos::anlauf() {
    Arbeit arbeit(laufend_, [this] { zeigeNeueLogZeilen(); });
    // Standard error shows what this run logs, not what earlier runs did.
    try {
        zeile(Schluessel::logging).ladeLokal();
        if (!globals::logging->verbindungen.isEmpty()) {
            letzteLogZeile_ = globals::logging->verbindungen.first();
        }
    } catch (const std::exception&) {
        // The start-up reports it when it loads the log itself.
    }
    try {
        co_await programmStartLaden(version_, dokumente_);
    } catch (const std::exception& e) {
        // The service runs on the defaults of what could not be read, as the window does.
        ausgabe(QStringLiteral("Start: ") + QString::fromUtf8(e.what()));
    }
    if (ende_) {
        co_return;
    }
    try {
        co_await ladenAuswertungAusfuehrung();
    } catch (const std::exception& e) {
        ausgabe(QStringLiteral("Auswertung beim Start abgebrochen: ") +
                QString::fromUtf8(e.what()));
    }
    // The minute cycle only after the first evaluation: with no window to show
    // early there is no reason to let the two log in to the cloud side by side.
    if (!ende_) {
        takt_ = cronJob(QStringLiteral("*/1 * * * *"), [this] { return zyklus(); });
    }
}

QCoro::Task<> Kopflos::zyklus() {
    if (ende_) {
        co_return;
    }
    Arbeit arbeit(laufend_, [this] { zeigeNeueLogZeilen(); });
    co_await ablauf();
}

void Kopflos::signal(int nummer) {
    if (ende_) {
        // A second signal: the user does not want to wait for the cycle.
        diagnose(QStringLiteral("kelvaro: signal %1 again, ending at once").arg(nummer));
        DBservice::schliessen();
        std::_Exit(1);
    }
    ende_ = true;
    diagnose(QStringLiteral("kelvaro: signal %1, ending after the running cycle").arg(nummer));
    // No further minute is planned, and none missed is made up.
    takt_.reset();
    endeWarten_.start();
    pruefeEnde();
}

void Kopflos::pruefeEnde() {
    // Saves started without waiting belong to the cycle that started them.
    if (laufend_ > 0 || laufendeHintergrundAufgaben() > 0) {
        return;
    }
    endeWarten_.stop();
    const int status = endestatus(0, DBservice::schliessen());
    diagnose(QStringLiteral("kelvaro: ended"));
    QCoreApplication::exit(status);
}

void Kopflos::zeigeNeueLogZeilen() {
    const QStringList& zeilen = globals::logging->verbindungen;  // newest first
    qsizetype neu = zeilen.indexOf(letzteLogZeile_);
    if (letzteLogZeile_.isEmpty() || neu < 0) {
        neu = std::min(zeilen.size(), maxLogZeilenAufEinmal);
    }
    for (qsizetype i = neu - 1; i >= 0; --i) {
        diagnose(QStringLiteral("log ") + zeilen[i]);
    }
    if (!zeilen.isEmpty()) {
        letzteLogZeile_ = zeilen.first();
    }
}
