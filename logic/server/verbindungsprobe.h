#pragma once

#include <QString>
#include <optional>

// How long an open waits for the server to connect and be chosen, and for
// an answer once connected.
inline constexpr int kServerWartezeitMs = 3000;
inline constexpr int kServerAntwortzeitMs = 5000;

// The driver reports every failed TCP connect under TLS as "connection
// closed", whatever the cause. When an open fails so, one plain connect to
// the same address tells the cause apart: the system's text for an
// unreachable host or network, a timed-out or a refused connect, none when
// the plain connect works. Blocking; for a worker.
std::optional<QString> verbindungsUrsache(const QString& host, const QString& port);
