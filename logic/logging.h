#pragma once

#include <qcoro/qcorotask.h>
#include <QStringList>

#include "jsonleser.h"

// The connection log: complete text lines, newest first, at most Config.loglaenge of them.
struct Logging {
    QStringList verbindungen;

    static Logging create() { return {}; }
    static Logging fromJson(const Json& j);
    Json toJson() const;

    // Adds a stamped line to the registry's log and saves it; a line that
    // repeats the newest one within the same minute is dropped.
    static QCoro::Task<> insertElement(QString text);
    void deleteLastelement();

    bool operator==(const Logging&) const = default;
};
