#pragma once

#include <QDateTime>
#include <QString>

#include "records/jsonleser.h"

// What belongs to this installation only and is never shared through the server.
struct LokaleDaten {
    QDateTime letzteProxyAbfrage;
    QString letzterLogeintrag;

    static LokaleDaten create();
    static LokaleDaten fromJson(const Json& j);
    Json toJson() const;

    bool operator==(const LokaleDaten&) const = default;
};
