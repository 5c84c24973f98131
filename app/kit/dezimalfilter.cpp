#include "kit/dezimalfilter.h"

#include <QRegularExpression>
#include <algorithm>

QValidator::State DezimalFilter::validate(QString& text, int& pos) const {
    // ASCII digits only: other scripts' digits would not read as a number.
    static const QRegularExpression muster(QStringLiteral("^[0-9]*\\.?[0-9]*"));
    const qsizetype laenge = muster.match(text).capturedLength();
    if (laenge < text.size()) {
        text.truncate(laenge);
        pos = std::min(pos, int(laenge));
    }
    return Acceptable;
}
