// SIGTERM, SIGINT and SIGHUP as calls on the event loop.
#pragma once

#include <QSocketNotifier>
#include <functional>
#include <memory>

// A signal handler may do next to nothing; it writes one byte into a socket
// pair, and the event loop reads it and calls `beiSignal` with the signal's
// number. One watcher per process; the handlers go back to the defaults when
// it is destroyed.
class Signalwaechter {
  public:
    explicit Signalwaechter(std::function<void(int)> beiSignal);
    ~Signalwaechter();
    Signalwaechter(const Signalwaechter&) = delete;
    Signalwaechter& operator=(const Signalwaechter&) = delete;

    bool bereit() const { return notifier_ != nullptr; }

  private:
    void lies();

    std::function<void(int)> beiSignal_;
    std::unique_ptr<QSocketNotifier> notifier_;
};
