/*
 * Turns a position into coordinates, time and map address, each asking hatFix first. Text and
 * address share grad, so both show the same five decimals.
 */
#include "cards/positionsanzeige.h"

#include <cmath>

#include "core/datumzeit.h"
#include "l10n/app_localizations.h"

namespace positionsanzeige {

namespace {

// QString::number ignores the locale, so a German desktop keeps the point.
QString grad(double wert) {
    return QString::number(wert, 'f', 5);
}

}  // namespace

bool hatFix(const Location& ort) {
    const double breite = ort.gpsLatitude;
    const double laenge = ort.gpsLongitude;
    // NaN must be caught here: it compares false with any limit and unequal to zero, so the tests
    // below would take it for a fix.
    if (!std::isfinite(breite) || !std::isfinite(laenge)) {
        return false;
    }
    if (std::abs(breite) > 90.0 || std::abs(laenge) > 180.0) {
        return false;
    }
    // One zero is fine: latitude 0 with longitude 9.5 counts.
    return breite != 0.0 || laenge != 0.0;
}

QString koordinatenText(const Location& ort, const AppLocalizations& sp) {
    if (!hatFix(ort)) {
        return sp.unbekannt();
    }
    return grad(ort.gpsLatitude) + QStringLiteral(", ") + grad(ort.gpsLongitude);
}

QString zeitText(const Location& ort, const AppLocalizations& sp) {
    if (!hatFix(ort) || !ort.lastUpdateTime.isValid()) {
        return sp.unbekannt();
    }
    return datumzeit::format(ort.lastUpdateTime.toLocalTime(), datumzeit::datum);
}

QUrl kartenAdresse(const Location& ort) {
    if (!hatFix(ort)) {
        return {};
    }
    const QString breite = grad(ort.gpsLatitude);
    const QString laenge = grad(ort.gpsLongitude);
    // Each placeholder occurs twice, and arg fills both places.
    return QUrl(QStringLiteral("https://www.openstreetmap.org/?mlat=%1&mlon=%2#map=16/%1/%2")
                    .arg(breite, laenge));
}

}  // namespace positionsanzeige
