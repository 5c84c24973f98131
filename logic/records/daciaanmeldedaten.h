#pragma once

#include <QDateTime>
#include <QString>

#include "records/jsonleser.h"

// The cloud login of the user and the current session (token, account, time of login).
struct DaciaAnmeldedaten {
    int id = 1;
    QString daciaName = QStringLiteral("DaciaLoginName");
    QString daciaPasswort = QStringLiteral("DaciaPasswort");  // placeholder, not a credential
    QString vin = QStringLiteral("0");
    QString country = QStringLiteral("DE");
    QString accountId = QStringLiteral("false");
    QString id_token;
    QDateTime tokenTime;
    bool geaendert = false;
    bool proxyBenutzen = false;
    int loginServerAuswahl = 0;
    int loginServerAktuell = 1;
    int tokenModeAuswahl = 1;
    int tokenModeAktuell = 1;

    static DaciaAnmeldedaten create();
    static DaciaAnmeldedaten fromJson(const Json& j);
    Json toJson() const;
    DaciaAnmeldedaten copy() const { return *this; }

    bool operator==(const DaciaAnmeldedaten&) const = default;
};
