#pragma once

#include <qcoro/qcorotask.h>
#include <exception>

#include "core/ausgabe.h"
#include "core/laufzeit.h"

// How many tasks started without waiting are still running, of both kinds below.
inline int& laufendeHintergrundAufgaben() {
    return laufzeit().hintergrundAufgaben;
}

// How many of them may wait for the user.
inline int& laufendeNutzerAufgaben() {
    return laufzeit().nutzerAufgaben;
}

namespace async_detail {

inline void starte(QCoro::Task<> task, bool nutzer) {
    ++laufendeHintergrundAufgaben();
    if (nutzer) {
        ++laufendeNutzerAufgaben();
    }
    [](QCoro::Task<> t, bool n) -> QCoro::Task<> {
        struct Ende {
            bool n;
            ~Ende() {
                --laufendeHintergrundAufgaben();
                if (n) {
                    --laufendeNutzerAufgaben();
                }
            }
        } ende{n};
        try {
            co_await std::move(t);
        } catch (const std::exception& e) {
            ausgabe(QStringLiteral("Fehler im Hintergrund: ") + QString::fromUtf8(e.what()),
                    Vorrang::warnung);
        } catch (...) {
            ausgabe(QStringLiteral("Fehler im Hintergrund"), Vorrang::warnung);
        }
    }(std::move(task), nutzer);
}

}  // namespace async_detail

// Starts a task without waiting for it (a save, a log line, a command). The
// task runs on by itself; an error that escapes it is written to standard
// output instead of vanishing. The orderly end of the program waits for it.
inline void ohneWarten(QCoro::Task<> task) {
    async_detail::starte(std::move(task), false);
}

// The same for a task that may wait for the user (a dialog, a screen), and so
// for ever: the end of the program does not wait for it.
inline void ohneWartenAufNutzer(QCoro::Task<> task) {
    async_detail::starte(std::move(task), true);
}

// Tasks started without waiting that the end of the program waits for.
inline int laufendeAufgabenVorDemEnde() {
    return laufendeHintergrundAufgaben() - laufendeNutzerAufgaben();
}
