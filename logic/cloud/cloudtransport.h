#pragma once

#include <qcoro/qcorotask.h>
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include "core/fehler.h"

using Kopfzeilen = QList<QPair<QByteArray, QByteArray>>;

struct CloudAntwort {
    int status = 0;
    QByteArray body;
};

// The one network access of the program. TLS verification is always on. A
// request has a total deadline from sending to its last byte, shortened to
// what is left of the running cycle's (cloud/cloudrunde.h), so a server that
// trickles cannot hold a cycle; its body is capped where it arrives (an
// endless answer cannot fill the memory, not even Qt's buffers); and redirects
// are never followed: a 3xx comes back as the answer it is, so a credential
// never leaves the host it was meant for.
namespace cloud {

// Far above any real answer of the identity service or the vehicle API.
inline constexpr qint64 maxAntwortBytes = 1024 * 1024;

// Throws TransportFehler when no complete answer arrives in time, when the
// answer passes the cap, and without sending when the running cycle's
// deadline has passed.
QCoro::Task<CloudAntwort> get(QString adresse, Kopfzeilen kopf);
QCoro::Task<CloudAntwort> post(QString adresse, Kopfzeilen kopf, QByteArray body);

// Tests and the demo send every request to one local base address, with the
// original host as the first path segment. Empty: the real addresses.
void setzeUmleitung(const QString& basis);
// The total deadline of one request.
void setzeZeitlimit(int millisekunden);

// Form fields, every value percent-encoded as UTF-8.
QByteArray formular(const QList<QPair<QString, QString>>& felder);

}  // namespace cloud
