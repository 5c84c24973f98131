#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "core/async.h"

// Runs the event loop until the saves and other steps started without
// waiting have ended. It polls without sleeping, so that the wait adds no
// latency to the timed cycle; a step that hangs ends the run after a minute
// of real time instead of holding it forever.
inline void warteAufHintergrund() {
    const QDeadlineTimer frist(std::chrono::minutes(1));
    while (laufendeHintergrundAufgaben() > 0) {
        if (frist.hasExpired()) {
            std::fprintf(stderr, "%d background tasks still running after a minute\n",
                         laufendeHintergrundAufgaben());
            std::exit(1);
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
}
