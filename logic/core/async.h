#pragma once

#include <qcoro/qcorotask.h>
#include <exception>

#include "core/ausgabe.h"
#include "core/laufzeit.h"

// How many tasks started without waiting are still running.
inline int& laufendeHintergrundAufgaben() {
    return laufzeit().hintergrundAufgaben;
}

// Starts a task without waiting for it. The task runs on by itself; an error
// that escapes it is written to standard output instead of vanishing.
inline void ohneWarten(QCoro::Task<> task) {
    ++laufendeHintergrundAufgaben();
    [](QCoro::Task<> t) -> QCoro::Task<> {
        struct Ende {
            ~Ende() { --laufendeHintergrundAufgaben(); }
        } ende;
        try {
            co_await std::move(t);
        } catch (const std::exception& e) {
            ausgabe(QStringLiteral("Fehler im Hintergrund: ") + QString::fromUtf8(e.what()));
        } catch (...) {
            ausgabe(QStringLiteral("Fehler im Hintergrund"));
        }
    }(std::move(task));
}
