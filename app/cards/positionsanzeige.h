// The car's position as the status card shows it, and its address on the
// OpenStreetMap site.
#pragma once

#include <QString>
#include <QUrl>

#include "records/location.h"

class AppLocalizations;

namespace positionsanzeige {

// A fix is a finite position inside the earth's ranges. The record's default
// (both coordinates zero) stands for "no position yet"; nobody parks at the
// crossing of the equator and the zero meridian.
bool hatFix(const Location& ort);

// "48.13743, 11.57549": latitude, longitude, five decimals (about a metre),
// a point as decimal separator in every language, since the comma separates
// the two; the catalogue's "unknown" without a fix.
QString koordinatenText(const Location& ort, const AppLocalizations& sp);

// The time of the fix in local time, "dd.MM.yyyy HH:mm"; "unknown" without a
// fix or time.
QString zeitText(const Location& ort, const AppLocalizations& sp);

// https://www.openstreetmap.org/?mlat=..&mlon=..#map=16/../.. with a marker
// on the position; an empty address without a fix.
QUrl kartenAdresse(const Location& ort);

}  // namespace positionsanzeige
