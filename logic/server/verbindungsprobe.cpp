/*
 * Finds out why a host cannot be reached by making one plain TCP connect and returning the
 * system's text for the failure. The name is resolved first, then a non-blocking connect is
 * bounded by poll. Four errno values count as a cause; another error, a failed lookup or a working
 * connect gives none.
 */
#include "server/verbindungsprobe.h"

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>
#include <memory>

namespace {

int verbinde(const addrinfo& ziel) {
    const int s =
        ::socket(ziel.ai_family, ziel.ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, ziel.ai_protocol);
    if (s < 0) {
        return errno;
    }
    int ergebnis = 0;
    if (::connect(s, ziel.ai_addr, ziel.ai_addrlen) != 0) {
        ergebnis = errno;
        if (ergebnis == EINPROGRESS) {
            // The socket turns writable when the connect ends, whether it worked or not, so
            // SO_ERROR has to be read afterwards: 0 means connected.
            pollfd p{s, POLLOUT, 0};
            const int n = ::poll(&p, 1, kServerWartezeitMs);
            if (n == 0) {
                ergebnis = ETIMEDOUT;
            } else if (n < 0) {
                ergebnis = errno;
            } else {
                socklen_t l = sizeof ergebnis;
                ::getsockopt(s, SOL_SOCKET, SO_ERROR, &ergebnis, &l);
            }
        }
    }
    ::close(s);
    return ergebnis;
}

}  // namespace

std::optional<QString> verbindungsUrsache(const QString& host, const QString& port) {
    addrinfo hinweis{};
    hinweis.ai_socktype = SOCK_STREAM;
    addrinfo* liste = nullptr;
    QString h = host;
    // getaddrinfo wants an IPv6 address without its brackets: "[::1]" becomes "::1".
    if (h.startsWith(QLatin1Char('[')) && h.endsWith(QLatin1Char(']'))) {
        h = h.mid(1, h.size() - 2);
    }
    if (::getaddrinfo(h.toUtf8().constData(), port.toUtf8().constData(), &hinweis, &liste) != 0) {
        return std::nullopt;
    }
    const std::unique_ptr<addrinfo, void (*)(addrinfo*)> frei(liste, ::freeaddrinfo);
    const int e = verbinde(*liste);
    if (e == EHOSTUNREACH || e == ENETUNREACH || e == ETIMEDOUT || e == ECONNREFUSED) {
        char puffer[128];
        return QString::fromLocal8Bit(::strerror_r(e, puffer, sizeof puffer));
    }
    return std::nullopt;
}
