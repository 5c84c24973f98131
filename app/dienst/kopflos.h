// The program without a window, as a service: the program run's start-up and
// minute cycle on a QCoreApplication, events and new connection-log lines on
// standard error, an orderly end on SIGTERM, SIGINT or SIGHUP.
#pragma once

#include <QString>

class Kopflos {
  public:
    // The caller holds the instance lock and has set up the server access.
    Kopflos(QString version, QString dokumente);
    ~Kopflos();
    Kopflos(const Kopflos&) = delete;
    Kopflos& operator=(const Kopflos&) = delete;

    // Runs until a signal ends it; the exit status of the program run.
    int ausfuehren();

  private:
    void zeigeNeueLogZeilen();

    QString version_;
    QString dokumente_;
    QString letzteLogZeile_;  // the newest connection-log line already shown
};
