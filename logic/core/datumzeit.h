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

// A local time without zone as an instant. In the hour that repeats when the
// clocks go back, the fields name two instants: the later one is taken unless
// it is still to come. A time stored in that hour thus never reads as older
// than it is, so neither the restart detection nor the stale-data rule fires
// because of the change; a time from the first pass of the hour read during
// the second pass reads as up to an hour younger than it is.
QDateTime lokaleZeit(const QDate& tag, const QTime& zeit);

// Reads the ISO 8601 forms the records and the vehicle API carry: date alone,
// "T" or blank before the time, seconds and fractions optional, with or
// without "Z" or an offset. A zoned time comes back as local time.
std::optional<QDateTime> parseIso(const QString& text);

QString format(const QDateTime& zeit, const char* muster);
std::optional<QDateTime> parse(const QString& text, const char* muster);

}  // namespace datumzeit
