/*
 * Converts the server database settings between the record and two JSON forms. toServerJson builds
 * the shared form, and toJson extends that same object with the local connection string, so a new
 * shared field needs adding to toServerJson and fromJson only. Both directions pass the connection
 * string through ohneZugangsdaten, so user information it matches is cut on reading as well as on
 * writing.
 */
#include "records/configproxyserver.h"

#include <kelvaro_build.h>
#include <QRegularExpression>

// Address and create-user password come from build constants; the other fields keep their member
// initialisers.
ConfigProxyServer ConfigProxyServer::create() {
    ConfigProxyServer c;
    c.dbAdresse = QString::fromUtf8(kelvaro::build::serverAddress);
    c.userCreateUserPasswort = QString::fromUtf8(kelvaro::build::serverCreatePassword);
    return c;
}

ConfigProxyServer ConfigProxyServer::fromJson(const Json& j) {
    JsonLeser r(j);
    ConfigProxyServer c;
    c.dbUserName = r.text("dbUserName");
    c.dbPasswort = r.text("dbPasswort");
    c.dbAdresse = r.text("dbAdresse");
    c.dbPort = r.text("dbPort");
    c.proxyBenutzen = r.wahrheit("proxyBenutzen");
    c.userErzeugt = r.wahrheit("userErzeugt");
    c.userCreateUserName = r.text("userCreateUserName");
    c.userCreateUserPasswort = r.text("userCreateUserPasswort");
    c.deleteServerLog = r.wahrheit("deleteServerLog", false);
    // The key is optional because toJson omits it when the string is empty. A null still counts as
    // a wrong type and makes the whole document unusable.
    c.verbindungsString = ohneZugangsdaten(r.text("verbindungsString", QString()));
    // One bad key discards all fields read so far, so a half-read record is not returned.
    return r.ok() ? c : create();
}

Json ConfigProxyServer::toJson() const {
    Json j = toServerJson();
    if (!verbindungsString.isEmpty()) {
        j["verbindungsString"] = utf8(ohneZugangsdaten(verbindungsString));
    }
    return j;
}

Json ConfigProxyServer::toServerJson() const {
    return Json{
        {"id", 1},
        {"dbUserName", utf8(dbUserName)},
        {"dbPasswort", utf8(dbPasswort)},
        {"dbAdresse", utf8(dbAdresse)},
        {"dbPort", utf8(dbPort)},
        {"proxyBenutzen", proxyBenutzen},
        {"userErzeugt", userErzeugt},
        {"userCreateUserName", utf8(userCreateUserName)},
        {"userCreateUserPasswort", utf8(userCreateUserPasswort)},
        {"deleteServerLog", deleteServerLog},
    };
}

// Replaces the scheme and user information with group 1, the scheme alone. If u:a@b@host:27017
// follows the scheme, the greedy match runs to the second "@" and host:27017 stays. A string
// without user information does not match and comes back unchanged.
QString ohneZugangsdaten(const QString& verbindungsString) {
    // The user information ends at the last "@" before the host list; a
    // password may itself hold an unencoded "@".
    static const QRegularExpression zugang(QStringLiteral(R"(^(\s*mongodb(?:\+srv)?://)[^/?]*@)"),
                                           QRegularExpression::CaseInsensitiveOption);
    QString s = verbindungsString;
    return s.replace(zugang, QStringLiteral("\\1"));
}
