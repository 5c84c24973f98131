#pragma once

#include <qcoro/qcorotask.h>
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <stdexcept>

// A request to the car maker's cloud that got no answer: no connection, name
// resolution, TLS, a dropped connection or the transfer time-out. It is not
// caught by the status queries and commands and ends the running cycle.
struct TransportFehler : std::runtime_error {
    using std::runtime_error::runtime_error;
};

using Kopfzeilen = QList<QPair<QByteArray, QByteArray>>;

struct CloudAntwort {
    int status = 0;
    QByteArray body;
};

// The one network access of the program: TLS verification always on, a
// transfer time-out so that a silent server cannot stall a cycle.
namespace cloud {

// Throws TransportFehler when no answer arrives.
QCoro::Task<CloudAntwort> get(QString adresse, Kopfzeilen kopf);
QCoro::Task<CloudAntwort> post(QString adresse, Kopfzeilen kopf, QByteArray body);

// Tests and the demo send every request to one local base address, with the
// original host as the first path segment. Empty: the real addresses.
void setzeUmleitung(const QString& basis);
void setzeZeitlimit(int millisekunden);

// Form fields, every value percent-encoded as UTF-8.
QByteArray formular(const QList<QPair<QString, QString>>& felder);

}  // namespace cloud
