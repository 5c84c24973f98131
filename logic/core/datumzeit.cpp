/*
 * Turns date-times into text and back, either in one fixed ISO layout or in a pattern the caller
 * passes. Both writers convert to local time first and write the ISO text without an offset, so
 * parseIso takes such a text as local time again. Both readers answer nullopt rather than hand on
 * an invalid QDateTime.
 */
#include "core/datumzeit.h"

#include <QRegularExpression>
#include <QTimeZone>

namespace datumzeit {

QString iso(const QDateTime& zeit) {
    return zeit.toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

std::optional<QDateTime> parseIso(const QString& text) {
    // Groups 1 to 3 hold the date, 4 to 7 the time down to the fraction, 8 the zone; a part left
    // out is captured as empty.
    static const QRegularExpression form(QStringLiteral(
        R"(^([+-]?\d{4,6})-(\d\d)-(\d\d)(?:[T ](\d\d)(?::?(\d\d)(?::?(\d\d)(?:[.,](\d+))?)?)?)?)"
        R"(\s*(Z|z|[+-]\d\d(?::?\d\d)?)?$)"));
    const auto m = form.match(text);
    if (!m.hasMatch()) {
        return std::nullopt;
    }
    const QDate tag(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    const int stunde = m.captured(4).isEmpty() ? 0 : m.captured(4).toInt();
    const int minute = m.captured(5).isEmpty() ? 0 : m.captured(5).toInt();
    const int sekunde = m.captured(6).isEmpty() ? 0 : m.captured(6).toInt();
    // Fractions beyond the millisecond are dropped: QDateTime keeps no finer grain.
    const int milli =
        m.captured(7).isEmpty() ? 0 : (m.captured(7) + QStringLiteral("00")).left(3).toInt();
    // A fraction of "5" was padded to "500" and counts as 500 ms. Hour 24 or second 60 fits the
    // expression but makes the QTime invalid.
    const QTime zeit(stunde, minute, sekunde, milli);
    if (!tag.isValid() || !zeit.isValid()) {
        return std::nullopt;
    }
    const QString zone = m.captured(8);
    if (zone.isEmpty()) {
        return QDateTime(tag, zeit, Qt::LocalTime);
    }
    int versatz = 0;
    if (zone != QLatin1String("Z") && zone != QLatin1String("z")) {
        const QString ziffern = QString(zone).remove(QLatin1Char(':'));
        const int h = ziffern.mid(1, 2).toInt();
        // "+05:30" has become "+0530" and gives 5 and 30, so 19800 seconds; "+05" has only three
        // characters and gets 0 minutes.
        const int mi = ziffern.size() > 3 ? ziffern.mid(3, 2).toInt() : 0;
        if (h > 23 || mi > 59) {
            return std::nullopt;
        }
        versatz = (h * 3600 + mi * 60) * (zone.startsWith(QLatin1Char('-')) ? -1 : 1);
    }
    return QDateTime(tag, zeit, Qt::OffsetFromUTC, versatz).toLocalTime();
}

QString format(const QDateTime& zeit, const char* muster) {
    return zeit.toLocalTime().toString(QString::fromLatin1(muster));
}

std::optional<QDateTime> parse(const QString& text, const char* muster) {
    // Fields the pattern lacks take Qt's defaults: "HH:mm" alone yields a time on 1 January 1900.
    QDateTime zeit = QDateTime::fromString(text, QString::fromLatin1(muster));
    if (!zeit.isValid()) {
        return std::nullopt;
    }
    return zeit;
}

}  // namespace datumzeit
