/*
 * Provides the program's time, its waits and its alarms from a clock that can be exchanged.
 * SystemClock follows the machine, ZeitrafferClock runs faster or slower by a factor, and
 * ManualClock moves only when it is told to. The clock in use hangs on laufzeit() and is reached
 * through uhr().
 */
#include "core/clock.h"

#include <qcoro/qcorotimer.h>
#include <QTimer>
#include <cmath>

#include "core/laufzeit.h"

QDateTime SystemClock::jetzt() const {
    return QDateTime::currentDateTime();
}

QCoro::Task<> SystemClock::warte(double sekunden) {
    co_await QCoro::sleepFor(std::chrono::milliseconds(qRound64(sekunden * 1000)));
}

void SystemClock::weckeUm(const QDateTime& wann, std::function<void()> aktion) {
    // A time already past gives a delay of 0, so the action still runs from the event loop and not
    // inside this call.
    const qint64 ms = std::max<qint64>(0, jetzt().msecsTo(wann));
    QTimer::singleShot(std::chrono::milliseconds(ms), Qt::PreciseTimer, &kontext_,
                       std::move(aktion));
}

ZeitrafferClock::ZeitrafferClock(double faktor, QDateTime anker, QDateTime start)
    : faktor_(faktor > 0 ? faktor : 1),
      ankerMs_(anker.toMSecsSinceEpoch()),
      startMs_(start.toMSecsSinceEpoch()) {}

std::chrono::milliseconds ZeitrafferClock::real(qint64 programmMs) const {
    // Rounded up: one real millisecond is many program seconds.
    return std::chrono::milliseconds(qint64(std::ceil(double(programmMs) / faktor_)));
}

QDateTime ZeitrafferClock::jetzt() const {
    const qint64 real = QDateTime::currentMSecsSinceEpoch() - ankerMs_;
    // The real time since the anchor is stretched and added to the start: 10 ms at a factor of 600
    // are 6 program seconds.
    return QDateTime::fromMSecsSinceEpoch(startMs_ + qint64(double(real) * faktor_));
}

QCoro::Task<> ZeitrafferClock::warte(double sekunden) {
    // A timer may end a little early, and one real millisecond is many
    // program seconds: wait again for what is left.
    const QDateTime ziel = jetzt().addMSecs(qRound64(sekunden * 1000));
    for (qint64 rest = jetzt().msecsTo(ziel); rest > 0; rest = jetzt().msecsTo(ziel)) {
        co_await QCoro::sleepFor(real(rest));
    }
}

void ZeitrafferClock::weckeUm(const QDateTime& wann, std::function<void()> aktion) {
    const qint64 rest = jetzt().msecsTo(wann);
    if (rest <= 0) {
        QTimer::singleShot(0, &kontext_, std::move(aktion));
        return;
    }
    // The timer may end before the program time is reached, so it calls weckeUm again, which runs
    // the action or waits for the rest. With kontext_ as context, Qt drops the timer once that
    // object is gone, so the captured this is not used afterwards.
    QTimer::singleShot(real(rest), Qt::PreciseTimer, &kontext_,
                       [this, wann, aktion = std::move(aktion)] { weckeUm(wann, aktion); });
}

ManualClock::ManualClock(QDateTime start) : jetzt_(std::move(start)) {}

QCoro::Task<> ManualClock::warte(double sekunden) {
    gewartet_ += sekunden;
    // The wait does not suspend: alarms due in the span have run by the time it returns.
    vorstellen(sekunden);
    co_return;
}

void ManualClock::weckeUm(const QDateTime& wann, std::function<void()> aktion) {
    // The alarm is just stored, even if its time has passed; it runs when stelle is next called
    // with a target at or after it.
    wecker_.emplace(wann, std::move(aktion));
}

void ManualClock::vorstellen(double sekunden) {
    stelle(jetzt_.addMSecs(qRound64(sekunden * 1000)));
}

void ManualClock::stelle(const QDateTime& ziel) {
    // An alarm may set new alarms or move the time itself; take them one at a time.
    while (!wecker_.empty() && wecker_.begin()->first <= ziel) {
        // Taken out before it runs, so that a nested stelle from within the action does not meet
        // the same alarm again.
        auto knoten = wecker_.extract(wecker_.begin());
        // The clock shows the alarm's own time while it runs: going from 10:00 to 10:10, an alarm
        // for 10:05 sees 10:05. An overdue alarm does not turn the time back.
        if (knoten.key() > jetzt_) {
            jetzt_ = knoten.key();
        }
        knoten.mapped()();
    }
    // An action may already have moved the clock past the target, and then the later time stands.
    if (ziel > jetzt_) {
        jetzt_ = ziel;
    }
}

Clock& uhr() {
    auto& u = laufzeit().uhr;
    // Without a clock set, the first call installs the system clock, so setting a null pointer
    // through setzeUhr leads back to it.
    if (!u) {
        u = std::make_shared<SystemClock>();
    }
    return *u;
}

void setzeUhr(std::shared_ptr<Clock> neu) {
    // Replacing the clock may destroy the old one, so a reference from uhr() should not be kept
    // across this call.
    laufzeit().uhr = std::move(neu);
}
