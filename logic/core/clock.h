#pragma once

#include <qcoro/qcorotask.h>
#include <QDateTime>
#include <QObject>
#include <chrono>
#include <functional>
#include <map>
#include <memory>

// Every "now" and every wait of the program goes through the process clock, so
// that tests can replace it with a manual clock that jumps instantly.
class Clock {
  public:
    virtual ~Clock() = default;
    virtual QDateTime jetzt() const = 0;
    virtual QCoro::Task<> warte(double sekunden) = 0;
    // Calls `aktion` once, as soon as the clock has reached `wann`.
    virtual void weckeUm(const QDateTime& wann, std::function<void()> aktion) = 0;
};

class SystemClock : public Clock {
  public:
    QDateTime jetzt() const override;
    QCoro::Task<> warte(double sekunden) override;
    void weckeUm(const QDateTime& wann, std::function<void()> aktion) override;

  private:
    QObject kontext_;
};

// Program time runs `faktor` times as fast as real time: at the real instant
// `anker` it stands at `start`. Two processes given the same three values
// share one program time, so a program and a simulated car can live an hour
// in a few real seconds. Waits and alarms shrink by the same factor.
class ZeitrafferClock : public Clock {
  public:
    ZeitrafferClock(double faktor, QDateTime anker, QDateTime start);
    QDateTime jetzt() const override;
    // Neither ends early in program time: a timer that fires too soon is set again.
    QCoro::Task<> warte(double sekunden) override;
    void weckeUm(const QDateTime& wann, std::function<void()> aktion) override;

  private:
    // The real time in which `programmMs` of program time pass.
    std::chrono::milliseconds real(qint64 programmMs) const;

    double faktor_;
    qint64 ankerMs_;
    qint64 startMs_;
    QObject kontext_;
};

// Program time stands still until a test moves it; waiting moves it at once.
class ManualClock : public Clock {
  public:
    explicit ManualClock(QDateTime start);
    QDateTime jetzt() const override { return jetzt_; }
    QCoro::Task<> warte(double sekunden) override;
    void weckeUm(const QDateTime& wann, std::function<void()> aktion) override;

    // Moves the time forward, firing every alarm that falls due on the way at its own time.
    void vorstellen(double sekunden);
    void stelle(const QDateTime& ziel);
    double gewartet() const { return gewartet_; }

  private:
    QDateTime jetzt_;
    std::multimap<QDateTime, std::function<void()>> wecker_;
    double gewartet_ = 0;
};

Clock& uhr();
void setzeUhr(std::shared_ptr<Clock> neu);
inline QDateTime jetzt() {
    return uhr().jetzt();
}
