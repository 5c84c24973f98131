#include "dienst/kopflos.h"

#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <exception>

#include "core/ausgabe.h"
#include "core/clock.h"
#include "core/ereignis.h"
#include "core/signalwaechter.h"
#include "cycle/programmlauf.h"
#include "dienst/uebergabe.h"
#include "heim/heimbruecke.h"
#include "state/globals.h"
#include "store/dbservice.h"
#include "store/instanzsperre.h"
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

}  // namespace

Kopflos::Kopflos(QString version, QString dokumente)
    : version_(std::move(version)), dokumente_(std::move(dokumente)) {
    setzeEreignisempfaenger([](Ereignis e, const QString& text) {
        const QString name = ereignisName(e);
        if (name.isEmpty()) {
            return;
        }
        // The journal stamps each line itself; a terminal shows when.
        const QString zeit =
            fehlerausgabeImJournal() ? QString() : zeitstempel() + QLatin1Char(' ');
        diagnose(zeit + name + (text.isEmpty() ? QString() : QStringLiteral(": ") + text),
                 Vorrang::info);
    });
}

Kopflos::~Kopflos() {
    setzeEreignisempfaenger(nullptr);
}

int Kopflos::ausfuehren() {
    globals::appDocumentsPath = dokumente_;
    // Standard error shows what this run logs, not what earlier runs did.
    try {
        zeile(Schluessel::logging).ladeLokal();
        if (!globals::logging->verbindungen.isEmpty()) {
            letzteLogZeile_ = globals::logging->verbindungen.first();
        }
    } catch (const std::exception&) {
        // The start-up reports it when it loads the log itself.
    }
    Programmlauf lauf(version_, dokumente_);
    HeimBruecke heim(lauf, dokumente_);
    Uebergabestelle uebergabe(dokumente_, Laufart::dienst, lauf);
    uebergabe.oeffnen();
    QObject::connect(&lauf, &Programmlauf::arbeitBeendet, [this] { zeigeNeueLogZeilen(); });
    // Told once the records are loaded: the signals are watched by then.
    return lauf.ausfuehren(
        [this, &uebergabe]() -> QCoro::Task<> {
            uebergabe.bereit();
            diagnose(QStringLiteral("kelvaro %1 running without a window on %2")
                         .arg(version_, DBservice::dateiPfad()),
                     Vorrang::info);
            co_return;
        },
        [&uebergabe] { uebergabe.schliessen(); });
}

bool speicherAbwarten(const QString& dokumente) {
    using namespace std::chrono_literals;
    // Watched from the first moment: a stop while the other is asked, or
    // right after the line below, ends the wait like any other.
    bool signalErhalten = false;
    QEventLoop schleife;
    const Signalwaechter signale([&](int nummer) {
        diagnose(QStringLiteral("kelvaro: signal %1 while waiting; ended").arg(nummer),
                 Vorrang::info);
        signalErhalten = true;
        schleife.quit();
    });
    QString wer = QStringLiteral("another Kelvaro program");
    switch (laufartAus(frageLaufendes(dokumente, Json{{"anfrage", "art"}}, 1s, 2s))) {
        case Laufart::fenster:
            wer = QStringLiteral("the Kelvaro window");
            break;
        case Laufart::dienst:
            wer = QStringLiteral("another Kelvaro service");
            break;
        case Laufart::unbekannt:
            break;
    }
    globals::appDocumentsPath = dokumente;
    diagnose(QStringLiteral("kelvaro: %1 runs on %2; waiting until it ends")
                 .arg(wer, DBservice::dateiPfad()),
             Vorrang::info);
    // The lock gives no word when it is let go: asked for often enough that
    // the service takes over well within a second of the other's end.
    QTimer takt;
    takt.setInterval(100ms);
    QObject::connect(&takt, &QTimer::timeout, [&] {
        if (sperreInstanz(dokumente)) {
            schleife.quit();
        }
    });
    takt.start();
    // A signal taken while the other was asked has quit no loop yet.
    if (!signalErhalten) {
        schleife.exec();
    }
    if (signalErhalten) {
        return false;
    }
    diagnose(QStringLiteral("kelvaro: the store is free; the service takes over"), Vorrang::info);
    return true;
}

void Kopflos::zeigeNeueLogZeilen() {
    const QStringList& zeilen = globals::logging->verbindungen;  // newest first
    qsizetype neu = zeilen.indexOf(letzteLogZeile_);
    if (letzteLogZeile_.isEmpty() || neu < 0) {
        neu = std::min(zeilen.size(), maxLogZeilenAufEinmal);
    }
    for (qsizetype i = neu - 1; i >= 0; --i) {
        diagnose(QStringLiteral("log ") + zeilen[i], Vorrang::info);
    }
    if (!zeilen.isEmpty()) {
        letzteLogZeile_ = zeilen.first();
    }
}
