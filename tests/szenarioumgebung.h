#pragma once

// Shared by the scenario tests and the day benchmark: the whole program on a
// manual clock against the in-process cloud simulator, driven minute by minute.

#include <fcntl.h>
#include <qcoro/qcorotask.h>
#include <unistd.h>
#include <QDateTime>
#include <cstdio>
#include <exception>
#include <functional>
#include <memory>

#include "core/clock.h"
#include "cycle/sequenzen.h"
#include "state/globals.h"
#include "store/speicherdaten.h"
#include "warte.h"

namespace szenario {

// Standard output goes to /dev/null while it lives: the cycle writes a few
// diagnostic lines every minute.
class Stumm {
  public:
    Stumm() {
        std::fflush(stdout);
        alt_ = ::dup(STDOUT_FILENO);
        const int nichts = ::open("/dev/null", O_WRONLY);
        if (nichts >= 0) {
            ::dup2(nichts, STDOUT_FILENO);
            ::close(nichts);
        }
    }
    ~Stumm() {
        std::fflush(stdout);
        if (alt_ >= 0) {
            ::dup2(alt_, STDOUT_FILENO);
            ::close(alt_);
        }
    }
    Stumm(const Stumm&) = delete;
    Stumm& operator=(const Stumm&) = delete;

  private:
    int alt_ = -1;
};

// The first full minute after `t`: the scheduler fires at second 0.
inline QDateTime naechsteMinute(const QDateTime& t) {
    const QTime z = t.time();
    return QDateTime(t.date(), QTime(z.hour(), z.minute())).addSecs(60);
}

// Runs the minute cycle at every full minute after now up to and including
// `bis`, and `danach` after each. An error ends only its own cycle, as under
// the scheduler; the result is the number of cycles that ended so.
inline int laufeBis(ManualClock& uhr, const QDateTime& bis,
                    const std::function<void()>& danach = {}) {
    int fehler = 0;
    for (QDateTime t = naechsteMinute(uhr.jetzt()); t <= bis; t = naechsteMinute(uhr.jetzt())) {
        uhr.stelle(t);
        try {
            ::warte(ablauf());
        } catch (const std::exception&) {
            ++fehler;
        }
        if (danach) {
            danach();
        }
    }
    return fehler;
}

inline void speichere(std::initializer_list<const char*> keys) {
    for (const char* key : keys) {
        ::warte(speicherDaten(QString::fromLatin1(key)));
    }
}

}  // namespace szenario
