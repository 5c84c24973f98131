#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

// What the servers the suites start themselves share.

// Runs a tool to its end with its chatter discarded; its standard output
// comes back. Throws std::runtime_error when it fails.
QByteArray fuehreAus(const QString& programm, const QStringList& argumente,
                     const QString& ordner = {});

// A loopback port nobody listens on just now.
quint16 freierPort();

// A throw-away CA (ca.pem, ca.key), a second one that signed nothing
// (fremd.pem), and a server certificate for 127.0.0.1 and localhost signed by
// the first (server.pem, server.key), all in `ordner`.
void macheTestzertifikate(const QString& ordner);

// Ends a server process: asked first, killed when it does not go.
void beendeProzess(QProcess& p);

// Whether something takes connections on the loopback port, tried for at
// most `grenzeMs` of real time.
bool nimmtVerbindungen(quint16 port, int grenzeMs);
