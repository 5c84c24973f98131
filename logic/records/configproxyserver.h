#pragma once

#include <QString>

#include "records/jsonleser.h"

// Settings of the optional server database.
struct ConfigProxyServer {
    int id = 1;
    QString dbUserName = QStringLiteral("Anmeldename");
    QString dbPasswort = QStringLiteral("Passwort00");  // placeholder until the user sets one
    QString dbAdresse;
    QString dbPort = QStringLiteral("27017");
    bool proxyBenutzen = false;
    bool userErzeugt = false;
    QString userCreateUserName = QStringLiteral("userCreateUserName");
    QString userCreateUserPasswort;
    bool deleteServerLog = false;

    static ConfigProxyServer create();
    static ConfigProxyServer fromJson(const Json& j);
    Json toJson() const;
    ConfigProxyServer copy() const { return *this; }

    bool operator==(const ConfigProxyServer&) const = default;
};
