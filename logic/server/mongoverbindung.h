#pragma once

#include <mongoc/mongoc.h>
#include <qcoro/qcorotask.h>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

#include "core/json.h"
#include "server/mongohuelle.h"
#include "store/serverspeicher.h"

// The collection of the lease on talking to the car: not one of the records'.
inline constexpr const char* kPachtSammlung = "fahrzeugzugriff";

// An open, authenticated connection to one database of the server. Every
// blocking call of the driver runs on a worker thread and is awaited, so the
// event loop never waits on the server. Several connections may share one
// client (and its login); their steps then take turns.
class MongoVerbindung : public ServerVerbindung {
  public:
    // geheimnisse: texts that must never leave in a failure text (the passwords).
    MongoVerbindung(mongo::Geteilt client, QString datenbank, QStringList geheimnisse);
    ~MongoVerbindung() override;

    // The collection's document with "id" 1, without "_id"; none when there is
    // none. A failure is logged as "Error load Collection <name>, <text>".
    QCoro::Task<std::optional<Json>> loadData(QString sammlung) override;
    // The document as the collection's one document: inserted into an empty
    // collection, else replacing the one with "id" 1. A failure is logged.
    QCoro::Task<> saveData(QString sammlung, Json dokument) override;
    // Only the changed fields, in one atomic update of the document with "id" 1.
    QCoro::Task<bool> saveAenderungen(QString sammlung, Json dokument,
                                      std::optional<Json> basis) override;
    // The lease document of the collection kPachtSammlung.
    QCoro::Task<std::optional<bool>> pachte(QString inhaber, QDateTime jetzt,
                                            QDateTime bis) override;
    void close() override;

    // Creates one collection; none when it is there afterwards (also when it
    // was there before), else the failure's text.
    QCoro::Task<std::optional<QString>> createCollection(QString sammlung);
    // Runs a command document in this connection's database: "ok" when the
    // reply's "ok" is 1, else the reply's "errmsg" or the failure's text.
    // geheimnisse: further secrets that the command carries.
    QCoro::Task<QString> befehl(Json dokument, QStringList geheimnisse = {});

  private:
    mongo::Geteilt client_;
    QString datenbank_;
    QStringList geheimnisse_;
};
