#pragma once

#include <qcoro/qcorotask.h>
#include <QString>
#include <memory>
#include <optional>

#include "core/json.h"
#include "records/configproxyserver.h"

// An open connection to the server database: one document per collection.
class ServerVerbindung {
  public:
    virtual ~ServerVerbindung() = default;
    virtual QCoro::Task<std::optional<Json>> loadData(QString sammlung) = 0;
    virtual QCoro::Task<> saveData(QString sammlung, Json dokument) = 0;
    virtual void close() = 0;
};

// The result of an open: the connection, or an error text that says why there is none.
struct ServerOeffnung {
    std::unique_ptr<ServerVerbindung> verbindung;
    QString fehler;
};

// Opens connections with an installation's account; the server database
// module provides the real one. Without one, server use stays off.
class ServerZugang {
  public:
    virtual ~ServerZugang() = default;
    virtual QCoro::Task<ServerOeffnung> openUserDB(ConfigProxyServer konto) = 0;
};

namespace globals {
ServerZugang* serverZugang();
void setzeServerZugang(std::shared_ptr<ServerZugang> neu);
}  // namespace globals
