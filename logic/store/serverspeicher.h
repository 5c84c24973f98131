#pragma once

#include <qcoro/qcorotask.h>
#include <QDateTime>
#include <QString>
#include <memory>
#include <optional>

#include "core/json.h"
#include "records/configproxyserver.h"
#include "store/schluessel.h"

// An open connection to the server database: one document per collection.
class ServerVerbindung {
  public:
    virtual ~ServerVerbindung() = default;
    virtual QCoro::Task<std::optional<Json>> loadData(QString sammlung) = 0;
    virtual QCoro::Task<> saveData(QString sammlung, Json dokument) = 0;
    // Writes only the fields in which the document differs from `basis` (the
    // server's document as this installation last read or wrote it), so that
    // a field the other installation changed meanwhile stays; without a
    // basis, every field. A missing document is written whole. True when the
    // server took it.
    virtual QCoro::Task<bool> saveAenderungen(QString sammlung, Json dokument,
                                              std::optional<Json> basis) {
        (void)basis;
        co_await saveData(std::move(sammlung), std::move(dokument));
        co_return true;
    }
    // Takes or renews the lease on talking to the car for `inhaber` until
    // `bis`, unless another installation holds one that runs past `jetzt`:
    // true when this one holds it now, false when the other one does, none
    // when the server failed. A server without leases leaves every
    // installation the holder.
    virtual QCoro::Task<std::optional<bool>> pachte(QString inhaber, QDateTime jetzt,
                                                    QDateTime bis) {
        (void)inhaber;
        (void)jetzt;
        (void)bis;
        co_return true;
    }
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
    // While a session is open, opens with the same settings share one login
    // (and its outcome: a failed one is not tried again before the session ends).
    virtual void sitzungBeginnen() {}
    virtual void sitzungBeenden() {}
};

// One session of the server access for as long as it lives: a cycle or a
// screen action holds one, so that all its reads and saves log in once, and
// the next one logs in afresh (a changed password shows there).
class ServerSitzung {
  public:
    ServerSitzung();
    ~ServerSitzung();
    ServerSitzung(const ServerSitzung&) = delete;
    ServerSitzung& operator=(const ServerSitzung&) = delete;

  private:
    std::shared_ptr<ServerZugang> zugang_;
};

// The server's documents as this installation last read or wrote them, per
// account and collection: what a save compares with.
namespace serverstand {
std::optional<Json> von(const ConfigProxyServer& konto, Schluessel key);
void merke(const ConfigProxyServer& konto, Schluessel key, Json dokument);
}  // namespace serverstand

namespace globals {
ServerZugang* serverZugang();
void setzeServerZugang(std::shared_ptr<ServerZugang> neu);
}  // namespace globals
