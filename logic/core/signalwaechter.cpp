#include "core/signalwaechter.h"

#include <sys/socket.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>

namespace {

// [0] written by the handler, [1] read by the event loop.
int paar[2] = {-1, -1};

// A hang-up (the terminal closed, or a service manager's reload) ends the
// program in order too, rather than at once without the last saves.
constexpr int signale[] = {SIGTERM, SIGINT, SIGHUP};

void handler(int nummer) {
    const int alt = errno;
    const char byte = char(nummer);
    // A full pipe drops the byte: one waiting is enough to end.
    [[maybe_unused]] const ssize_t n = ::write(paar[0], &byte, 1);
    errno = alt;
}

}  // namespace

Signalwaechter::Signalwaechter(std::function<void(int)> beiSignal)
    : beiSignal_(std::move(beiSignal)) {
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, paar) != 0) {
        return;
    }
    notifier_ = std::make_unique<QSocketNotifier>(paar[1], QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { lies(); });
    struct sigaction sa {};
    sa.sa_handler = handler;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    for (const int s : signale) {
        ::sigaction(s, &sa, nullptr);
    }
}

Signalwaechter::~Signalwaechter() {
    for (const int s : signale) {
        std::signal(s, SIG_DFL);
    }
    notifier_.reset();
    for (int& fd : paar) {
        if (fd >= 0) {
            ::close(fd);
            fd = -1;
        }
    }
}

void Signalwaechter::lies() {
    char byte = 0;
    while (::read(paar[1], &byte, 1) == 1) {
        beiSignal_(int(byte));
    }
}
