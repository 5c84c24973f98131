#pragma once

#include <QString>

#include "records/configproxyserver.h"
#include "records/jsonleser.h"

// The account commands as the server receives them: the command's name is
// the first key, the values follow in this order.
namespace kontobefehle {

// "createUser" with the installation's password and its five roles.
Json createUser(const ConfigProxyServer& konto);
Json updateUser(const QString& userName, const QString& neuesPasswort);
Json dropDatabase();
Json dropUser(const QString& userName);

}  // namespace kontobefehle
