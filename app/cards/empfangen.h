// What the window has received from the car and the cloud, so that a value
// that never arrived shows as not yet known rather than as its default.
#pragma once

#include <QString>

#include "cycle/stand.h"

namespace empfangen {

// Stands for a value that has not arrived yet.
inline const QString kUnbekannt = QStringLiteral("—");

// Whether a battery report of the car ever arrived. Every report carries the
// car's time; the record's default carries the epoch. The rest of the car's
// data (plug, charging, range) and the last contact come with it.
bool fahrzeugdaten(const Stand& stand);

// Whether the odometer ever arrived: the default reads 0 km.
bool kilometerstand(const Stand& stand);

// Whether a query of the car was ever made: it brought the data or failed.
bool abfrage(const Stand& stand);

// Whether the cloud login went through: an identity token and an account.
bool anmeldung(const Stand& stand);

}  // namespace empfangen
