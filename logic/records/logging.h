#pragma once

#include <QStringList>

#include "records/jsonleser.h"

// The connection log: complete text lines, newest first, at most Config.loglaenge of them.
struct Logging {
    QStringList verbindungen;

    static Logging create() { return {}; }
    static Logging fromJson(const Json& j);
    Json toJson() const;

    // Drops the oldest lines beyond `grenze` (Config.loglaenge).
    void deleteLastelement(int grenze);

    bool operator==(const Logging&) const = default;
};
