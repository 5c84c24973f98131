#pragma once

// Shared by the scenario tests and the day benchmark: the whole program as it
// ships on a manual clock against the in-process cloud simulator, driven
// minute by minute.

#include <qcoro/qcorotask.h>
#include <QDateTime>
#include <chrono>
#include <functional>
#include <memory>

#include "core/async.h"
#include "core/clock.h"
#include "cycle/programmlauf.h"
#include "state/globals.h"
#include "store/speicherdaten.h"
#include "warte.h"

namespace szenario {

// The first full minute after `t`: the scheduler fires at second 0.
inline QDateTime naechsteMinute(const QDateTime& t) {
    const QTime z = t.time();
    return QDateTime(t.date(), QTime(z.hour(), z.minute())).addSecs(60);
}

// The program as it ships: its run, started as every mode starts it.
inline std::unique_ptr<Programmlauf> starteProgramm(const QString& version,
                                                    const QString& dokumente) {
    auto lauf = std::make_unique<Programmlauf>(version, dokumente);
    ::warte(lauf->starte());
    return lauf;
}

// Runs the event loop until the run rests and nothing it started without
// waiting still runs; at most `grenze` of real time. Whether it came to rest.
inline bool bisRuhe(Programmlauf& lauf,
                    std::chrono::milliseconds grenze = std::chrono::seconds(60)) {
    return laufeBisDass([&lauf] { return lauf.ruht() && laufendeAufgabenVorDemEnde() == 0; },
                        grenze, &lauf, &Programmlauf::arbeitBeendet);
}

// Moves the clock to every full minute after now up to and including `bis`;
// at each the run's own scheduler starts the cycle, as in the program, and
// the cycle is waited for. `danach` runs after each. An error ends only its
// own cycle; the result is the number of cycles that ended so, or -1 when
// one did not come to an end.
inline int laufeBis(ManualClock& uhr, Programmlauf& lauf, const QDateTime& bis,
                    const std::function<void()>& danach = {}) {
    const int vorher = lauf.abgebrocheneZyklen();
    for (QDateTime t = naechsteMinute(uhr.jetzt()); t <= bis; t = naechsteMinute(uhr.jetzt())) {
        uhr.stelle(t);
        if (!bisRuhe(lauf)) {
            return -1;
        }
        if (danach) {
            danach();
        }
    }
    return lauf.abgebrocheneZyklen() - vorher;
}

inline void speichere(std::initializer_list<const char*> keys) {
    for (const char* key : keys) {
        ::warte(speicherDaten(QString::fromLatin1(key)));
    }
}

}  // namespace szenario
