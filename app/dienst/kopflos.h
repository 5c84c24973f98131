// The program without a window, as a service: start-up and the minute cycle
// on a QCoreApplication, events and new connection-log lines on standard
// error, a clean end on SIGTERM or SIGINT.
#pragma once

#include <qcoro/qcorotask.h>
#include <QString>
#include <QTimer>
#include <memory>

#include "dienst/signalwaechter.h"

class MinutenTakt;

class Kopflos {
  public:
    // The caller holds the instance lock and has set up the server access.
    Kopflos(QString version, QString dokumente);
    ~Kopflos();
    Kopflos(const Kopflos&) = delete;
    Kopflos& operator=(const Kopflos&) = delete;

    // Runs until a signal ends it; the exit status: 0 after a clean end, 3
    // when changes could not be written to the store by then.
    int ausfuehren();

  private:
    QCoro::Task<> anlauf();
    QCoro::Task<> zyklus();
    void signal(int nummer);
    void pruefeEnde();
    void zeigeNeueLogZeilen();

    QString version_;
    QString dokumente_;
    std::unique_ptr<MinutenTakt> takt_;
    Signalwaechter signale_;
    QTimer endeWarten_;
    int laufend_ = 0;  // the start-up's evaluation and cycles not yet ended
    bool ende_ = false;
    QString letzteLogZeile_;  // the newest connection-log line already shown
};
