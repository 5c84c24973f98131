/*
 * Stamps a text and puts it at the front of the registry's log; logeintragVermerken gets the bare
 * text even when the line is then dropped.
 */
#include "store/logeintrag.h"

#include "core/ausgabe.h"
#include "core/clock.h"
#include "core/datumzeit.h"
#include "state/globals.h"
#include "store/speicherdaten.h"

QCoro::Task<> insertElement(QString text) {
    logeintragVermerken(text);
    const auto log = globals::logging.get();
    const QDateTime t = jetzt();
    const QString zeile = datumzeit::format(t, datumzeit::logZeile) + QLatin1Char(' ') + text;
    // first() below needs an element to read, so an empty log gets its opening line before the
    // comparison.
    if (log->verbindungen.isEmpty()) {
        log->verbindungen.prepend(datumzeit::format(t, datumzeit::logSekunden) +
                                  QStringLiteral(" Log beginnt"));
    }
    if (log->verbindungen.first() == zeile) {
        co_return;
    }
    log->verbindungen.prepend(zeile);
    log->deleteLastelement(globals::config->loglaenge);
    co_await speicherDaten(Schluessel::logging);
}
