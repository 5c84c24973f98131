#pragma once

#include <qcoro/qcorotask.h>
#include <QDateTime>
#include <QString>
#include <array>
#include <bitset>
#include <functional>
#include <optional>

// A five-field cron schedule (minute hour day-of-month month day-of-week) with
// "*", "*/n", "a", "a-b", "a-b/n" and comma lists.
class Zeitplan {
  public:
    static std::optional<Zeitplan> lies(const QString& text);
    bool passt(const QDateTime& minute) const;
    // The first full minute after `nach` that the schedule names.
    QDateTime naechster(const QDateTime& nach) const;

  private:
    std::array<std::bitset<60>, 5> felder_;
    bool tagEingeschraenkt_ = false;
    bool wochentagEingeschraenkt_ = false;
};

// Runs a cycle at every minute the schedule names, on the process clock. A
// cycle never runs alongside another: a minute that falls due while one runs
// is noted, and however many were missed, one further cycle follows at once.
// An error that escapes a cycle ends only that cycle (with one line on
// standard error); the next minute runs as usual.
class MinutenTakt {
  public:
    MinutenTakt(Zeitplan plan, std::function<QCoro::Task<>()> zyklus);
    ~MinutenTakt();
    MinutenTakt(const MinutenTakt&) = delete;
    MinutenTakt& operator=(const MinutenTakt&) = delete;

    void starte();
    // The alarm of a due minute.
    void faellig();

    bool laeuft() const { return laeuft_; }

  private:
    void plane();
    QCoro::Task<> fuehreAus();

    Zeitplan plan_;
    std::function<QCoro::Task<>()> zyklus_;
    std::shared_ptr<bool> lebt_;
    QDateTime geplant_;
    bool laeuft_ = false;
    bool nachholen_ = false;
};
