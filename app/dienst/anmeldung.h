// The cloud login entered outside the window: the four entries of the
// credentials screen, checked as that screen checks them, and the test login
// that stores them when it goes through.
#pragma once

#include <qcoro/qcorotask.h>
#include <QString>
#include <QStringList>
#include <optional>

#include "core/json.h"

class Programmlauf;

// The screen's limits: its fields take no more.
inline constexpr qsizetype maxLoginName = 254;
inline constexpr qsizetype maxPasswort = 256;

// The countries of the screen's list, in its order.
const QStringList& anmeldeLaender();

// Letters and digits, at most 17, at least one.
bool vinGueltig(const QString& vin);

struct Zugangsdaten {
    QString daciaName;
    QString daciaPasswort;
    QString vin;
    QString country;

    // Every entry present and within the screen's limits.
    bool gueltig() const;

    // As they cross the local socket to the running program; none when the
    // object does not hold four valid entries.
    Json alsJson() const;
    static std::optional<Zugangsdaten> ausJson(const Json& j);
};

struct Anmeldeausgang {
    std::optional<QString> ergebnis;  // the login's result text; none when it ended without one
    bool gespeichert = false;         // the record with the new session went to the store
};

// The credentials screen's test login with these entries on a copy of the
// registry's record; when it goes through ("ok"), the copy's entries and new
// session replace those of the registry's record, as it stands then, and go
// to the store (and the server with server use on). A failed login stores
// nothing of the entries.
QCoro::Task<Anmeldeausgang> anmeldenUndSpeichern(Programmlauf& lauf, Zugangsdaten z);
