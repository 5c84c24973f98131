/*
 * Tells received data from untouched defaults by looking at the given state alone, and changes
 * nothing.
 */
#include "cards/empfangen.h"

namespace empfangen {

bool fahrzeugdaten(const Stand& stand) {
    const QDateTime& zeit = stand.autoInfos->batteryStatus.timestamp;
    return zeit.isValid() && zeit.toSecsSinceEpoch() > 0;
}

bool kilometerstand(const Stand& stand) {
    return stand.autoInfos->cockpit.totalMileage > 0;
}

bool abfrage(const Stand& stand) {
    return fahrzeugdaten(stand) || stand.arbeitsdaten->batteryHoleFehler;
}

bool anmeldung(const Stand& stand) {
    const DaciaAnmeldedaten& d = *stand.daciaAnmeldedaten;
    // The account id can hold the text "false", which is not empty and must be ruled out
    // separately.
    return !d.id_token.isEmpty() && !d.accountId.isEmpty() && d.accountId != QLatin1String("false");
}

}  // namespace empfangen
