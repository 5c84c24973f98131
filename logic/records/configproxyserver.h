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
    // A full connection string of this installation's own (host lists,
    // replica set, SRV, CA file, ...); empty: built from address and port.
    // Kept in the local copy only, never in the server's document, and never
    // with a user name or password in it (those come from the fields above).
    QString verbindungsString;

    static ConfigProxyServer create();
    static ConfigProxyServer fromJson(const Json& j);
    Json toJson() const;
    ConfigProxyServer copy() const { return *this; }

    // The form for the server's shared document: without this installation's own string.
    Json toServerJson() const;

    bool operator==(const ConfigProxyServer&) const = default;
};

// A connection string without the user name and password it may carry.
QString ohneZugangsdaten(const QString& verbindungsString);
