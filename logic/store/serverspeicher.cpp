/*
 * Keeps the server access and the remembered server documents in the process runtime, where all
 * callers share them. A save takes its basis from von and calls merke after the server took the
 * document.
 */
#include "store/serverspeicher.h"

#include <map>

#include "core/laufzeit.h"

struct ServerStand {
    std::map<QString, Json> dokumente;
};

namespace {

QString standSchluessel(const ConfigProxyServer& konto, Schluessel key) {
    // The null character keeps the parts apart: "ab" and "c" must not give the same key as "a" and
    // "bc".
    return QStringList{konto.dbAdresse, konto.dbPort, konto.dbUserName, text(key)}.join(QChar(0));
}

}  // namespace

namespace serverstand {

std::optional<Json> von(const ConfigProxyServer& konto, Schluessel key) {
    const auto& stand = laufzeit().serverStand;
    if (!stand) {
        return std::nullopt;
    }
    const auto it = stand->dokumente.find(standSchluessel(konto, key));
    return it == stand->dokumente.end() ? std::nullopt : std::optional<Json>(it->second);
}

void merke(const ConfigProxyServer& konto, Schluessel key, Json dokument) {
    auto& stand = laufzeit().serverStand;
    if (!stand) {
        stand = std::make_shared<ServerStand>();
    }
    stand->dokumente.insert_or_assign(standSchluessel(konto, key), std::move(dokument));
}

}  // namespace serverstand

// Holds its own share of the access, so the session ends on the object it began on, even if
// setzeServerZugang replaces it meanwhile.
ServerSitzung::ServerSitzung() : zugang_(laufzeit().serverZugang) {
    if (zugang_) {
        zugang_->sitzungBeginnen();
    }
}

ServerSitzung::~ServerSitzung() {
    if (zugang_) {
        zugang_->sitzungBeenden();
    }
}

namespace globals {

ServerZugang* serverZugang() {
    return laufzeit().serverZugang.get();
}

void setzeServerZugang(std::shared_ptr<ServerZugang> neu) {
    laufzeit().serverZugang = std::move(neu);
}

}  // namespace globals
