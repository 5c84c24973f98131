#pragma once

#include <QDateTime>
#include <QString>
#include "core/fehler.h"
#include "records/jsonleser.h"

// The climate system's state: "off" is idle, any other text running.
struct HvacStatus {
    QString hvacStatus = QStringLiteral("off");
    QDateTime lastUpdateTime;

    static HvacStatus create();
    // Unlike the other vehicle records this reader has no fallback: an
    // unreadable answer is an error for the caller.
    static HvacStatus fromJson(const Json& j);
    Json toJson() const;

    bool operator==(const HvacStatus&) const = default;
};
