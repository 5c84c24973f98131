#pragma once

#include <QString>

// One running program per store: two instances on one store would send every
// charge command twice and lose each other's log lines. An exclusive lock
// (flock) on the file "kelvaro.sqlite.lock" beside the store; the system
// drops it when the process ends, however it ends.
class InstanzSperre {
  public:
    // Tries to take the lock for the store in the folder `dokumente`.
    explicit InstanzSperre(const QString& dokumente);
    ~InstanzSperre();
    InstanzSperre(const InstanzSperre&) = delete;
    InstanzSperre& operator=(const InstanzSperre&) = delete;

    // False when another open lock file (another process) holds it.
    bool gehalten() const { return fd_ >= 0; }

    static QString dateiPfad(const QString& dokumente);

  private:
    int fd_ = -1;
};

// Called at start, before anything is read or sent: takes the lock for the
// rest of the process. False when another instance runs on this store; the
// caller then tells the user and ends having sent and written nothing.
bool sperreInstanz(const QString& dokumente);
