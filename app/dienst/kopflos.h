// The program without a window, as a service: the program run's start-up and
// minute cycle on a QCoreApplication, events and new connection-log lines on
// standard error, an orderly end on SIGTERM, SIGINT or SIGHUP.
#pragma once

#include <QString>

// Called when another program holds the store's lock at the service's start:
// says who holds it, then waits until it ends and takes the lock. False when
// a signal ended the wait (the service then ends with status 0).
bool speicherAbwarten(const QString& dokumente);

class Kopflos {
  public:
    // The caller holds the instance lock and has set up the server access.
    // Once the records are loaded, a second start reaches the service: a
    // window is told that the service runs, the terminal set-up hands its
    // login over.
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
