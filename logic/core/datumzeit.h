#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

namespace datumzeit {

// Screen and log patterns.
inline constexpr const char* datum = "dd.MM.yyyy HH:mm";
inline constexpr const char* uhrzeit = "HH:mm";
inline constexpr const char* logZeile = "dd.MM HH:mm";
inline constexpr const char* logSekunden = "dd.MM HH:mm:ss";

// ISO 8601 local date-time without zone: milliseconds always, microseconds
// only when they are not zero (2024-05-01T07:30:00.000).
QString iso(const QDateTime& zeit);

// Reads the ISO 8601 forms the records and the vehicle API carry: date alone,
// "T" or blank before the time, seconds and fractions optional, with or
// without "Z" or an offset. A zoned time comes back as local time.
std::optional<QDateTime> parseIso(const QString& text);

QString format(const QDateTime& zeit, const char* muster);
std::optional<QDateTime> parse(const QString& text, const char* muster);

}  // namespace datumzeit
