// The trip table as text for the clipboard: as CSV and as a fixed-width
// text table. Rows come in list order (newest first).
#pragma once

#include <QDateTime>
#include <QString>
#include <vector>

#include "records/fahrt.h"

// 5.3.2024: day and month without a leading zero.
QString kurzesDatum(const QDateTime& datum);
// 05.03.2024
QString aufgefuelltesDatum(const QDateTime& datum);

// A header row, then one comma-separated row per trip; every line ends with
// a line feed. A field holding a comma, a quote or a line break is quoted.
QString fahrtenAlsCsv(const std::vector<Fahrt>& fahrten);

// Two header lines, then one line per trip: the padded date filled to 10
// characters, each figure filled from the left to 8 (longer ones are not cut).
QString fahrtenAlsText(const std::vector<Fahrt>& fahrten);
