#pragma once

#include <QDateTime>
#include <QString>

#include "records/jsonleser.h"

// What belongs to this installation only and is never shared through the server.
struct LokaleDaten {
    QDateTime letzteProxyAbfrage;
    QString letzterLogeintrag;
    // This installation's name towards the other one on the server (made on first use).
    QString installation;

    static LokaleDaten create();
    static LokaleDaten fromJson(const Json& j);
    Json toJson() const;

    bool operator==(const LokaleDaten&) const = default;
};
