/*
 * Builds the command documents for MongoDB accounts; sending them is the caller's part.
 */
#include "server/kontobefehle.h"

namespace kontobefehle {

namespace {
Json rolle(const char* name, const std::string& db) {
    return Json{{"role", name}, {"db", db}};
}
}  // namespace

// The user name is also the database name: for "anna" the first three roles apply to database
// "anna". The last two belong to "admin" and must exist there, as the server refuses unknown
// roles.
Json createUser(const ConfigProxyServer& konto) {
    const std::string name = utf8(konto.dbUserName);
    Json rollen = Json::array({
        rolle("dbAdmin", name),
        rolle("userAdmin", name),
        rolle("readWrite", name),
        rolle("changeOwnPasswordCustomDataRole", "admin"),
        rolle("selfDeleteRole", "admin"),
    });
    Json befehl = Json::object();
    befehl["createUser"] = name;
    befehl["pwd"] = utf8(konto.dbPasswort);
    befehl["roles"] = std::move(rollen);
    return befehl;
}

Json updateUser(const QString& userName, const QString& neuesPasswort) {
    Json befehl = Json::object();
    befehl["updateUser"] = utf8(userName);
    befehl["pwd"] = utf8(neuesPasswort);
    return befehl;
}

// Names no database: the server drops the one the command is sent to.
Json dropDatabase() {
    Json befehl = Json::object();
    befehl["dropDatabase"] = 1;
    return befehl;
}

Json dropUser(const QString& userName) {
    Json befehl = Json::object();
    befehl["dropUser"] = utf8(userName);
    return befehl;
}

}  // namespace kontobefehle
