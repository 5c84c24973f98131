// "kelvaro --status": the current records, one "key: value" line per fact.
#pragma once

#include <QString>
#include <QTextStream>

enum class Statusform { zeilen, json };

// Reads the store in `dokumente` read-only and without the instance lock, so
// it works beside a running window or service, and never writes it. The keys:
// battery, range, plug, charging, limit, programme, last query, last contact;
// "unknown" for what no readable record tells. Returns the exit status: 0, or
// 2 with one line on `fehler` when there is no store, it cannot be read, or it
// holds none of the records the lines come from.
// As JSON the same facts form one object for scripts: numbers without their
// unit, "charging" true or false, unknown facts null (README, "--status").
int statusAusgeben(const QString& dokumente, QTextStream& aus, QTextStream& fehler,
                   Statusform form = Statusform::zeilen);
