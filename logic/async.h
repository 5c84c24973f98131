#pragma once

#include <qcoro/qcorotask.h>
#include <exception>

#include "ausgabe.h"

// Starts a task without waiting for it. The task runs on by itself; an error
// that escapes it is written to standard output instead of vanishing.
inline void ohneWarten(QCoro::Task<> task) {
    [](QCoro::Task<> t) -> QCoro::Task<> {
        try {
            co_await std::move(t);
        } catch (const std::exception& e) {
            ausgabe(QStringLiteral("Fehler im Hintergrund: ") + QString::fromUtf8(e.what()));
        } catch (...) {
            ausgabe(QStringLiteral("Fehler im Hintergrund"));
        }
    }(std::move(task));
}
