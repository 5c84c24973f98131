/*
 * Forwards the account operations to the process's server access and the pairing functions,
 * handing back their result texts unchanged.
 */
#include "shell/mongokonto.h"

#include <stdexcept>

#include "server/mongodb.h"
#include "server/paarung.h"
#include "store/speicherdaten.h"

namespace {

MongoZugang& zugang() {
    if (MongoZugang* z = mongoZugang()) {
        return *z;
    }
    // `zugang` is called inside the coroutines, so this error is kept in the task and reaches the
    // caller when it awaits it, not at the call.
    throw std::runtime_error("Kein Serverzugang");
}

}  // namespace

QCoro::Task<QString> MongoKonto::anlegen(ConfigProxyServer konto) {
    co_return co_await zugang().createMongoUserMitDb(std::move(konto));
}

QCoro::Task<QString> MongoKonto::testeZugang(ConfigProxyServer konto) {
    co_return co_await zugang().testeZugang(std::move(konto));
}

QCoro::Task<QString> MongoKonto::passwortAendern(ConfigProxyServer konto, QString neuesPasswort) {
    co_return co_await zugang().changeMongoUserPw(std::move(konto), std::move(neuesPasswort));
}

QCoro::Task<QString> MongoKonto::loeschen(ConfigProxyServer konto) {
    co_return co_await zugang().deleteMongoUser(std::move(konto));
}

QCoro::Task<> MongoKonto::paaren() {
    co_await copyMongoLokal();
}

QCoro::Task<QString> MongoKonto::nutzungMelden() {
    co_return co_await changeProxy();
}
