// Number forms of the statistics views.
#pragma once

#include <QString>
#include <cmath>

// Two decimals with a point; "NaN" for a value that is not a number.
inline QString festZwei(double wert) {
    if (std::isnan(wert)) {
        return QStringLiteral("NaN");
    }
    if (std::isinf(wert)) {
        return wert > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    }
    return QString::number(wert, 'f', 2);
}
