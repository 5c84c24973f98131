/*
 * Carries out the database steps of a connection on worker threads, so that the event loop stays
 * free. Each member coroutine hands a blocking function copies of what it needs, awaits the result
 * and strips secrets from any failure text before it is logged or returned. The blocking functions
 * take the shared client's lock before they touch the client, so connections sharing one take
 * turns. The record and lease steps also share a flag: the step that meets an outage sets it, and
 * later ones give up at once. No step may be started after close(), because each one uses the
 * client without checking for null.
 */
#include "server/mongoverbindung.h"

#include <qcoro/qcorofuture.h>
#include <string>

#include "core/async.h"
#include "server/bsonjson.h"
#include "server/mongohuelle.h"
#include "server/mongotext.h"
#include "store/logeintrag.h"

namespace {

// What a worker hands back: a text of the driver's failure, if there was one.
struct Ausgang {
    // With neither a document nor a failure set, the step went through: a load found nothing, or a
    // write succeeded.
    std::optional<Json> dokument;
    // Being set is what counts, even with an empty text: skipped writes use that to report "not
    // written" without a message.
    std::optional<QString> fehler;
    bool uebersprungen = false;  // the server stopped answering earlier in the session
};

// A failure of the connection itself (not of the request): the server is
// gone or frozen, and the session's further steps skip it. True, so that it
// can stand in a condition.
bool merkeAusfall(const mongo::Geteilt& geteilt, const bson_error_t& fehler) {
    // Other domains mean that the server did answer, for example by refusing a request, so the
    // session can go on using it.
    if (fehler.domain == MONGOC_ERROR_STREAM || fehler.domain == MONGOC_ERROR_SERVER_SELECTION) {
        geteilt->unerreichbar = true;
    }
    return true;
}

// The text is copied out of the error but still raw; it has to pass through ohneGeheimnisse before
// it leaves this class.
QString treiberText(const bson_error_t& fehler) {
    return QString::fromUtf8(fehler.message);
}

// "id" is the records' own field, not the server's "_id"; the load, replace and update steps all
// find their document by it.
mongo::Bson filterId1() {
    return mongo::Bson(BCON_NEW("id", BCON_INT32(1)));
}

Ausgang ladeBlockierend(const mongo::Geteilt& geteilt, const std::string& datenbank,
                        const std::string& sammlung) {
    // The lock is declared before the collection and the cursor, so these are destroyed first,
    // while the client is still held; their destroy calls use it too.
    const std::lock_guard<std::mutex> sperre(geteilt->sperre);
    // Checked only under the lock: a step that waited while the one before it ran into an outage
    // sees the flag now.
    if (geteilt->unerreichbar) {
        return {std::nullopt, std::nullopt, true};
    }
    mongoc_client_t* const client = geteilt->client.get();
    mongo::Collection c(mongoc_client_get_collection(client, datenbank.c_str(), sammlung.c_str()));
    const mongo::Bson filter = filterId1();
    const mongo::Bson optionen(BCON_NEW("limit", BCON_INT64(1)));
    mongo::Cursor cursor(
        mongoc_collection_find_with_opts(c.get(), filter.get(), optionen.get(), nullptr));
    const bson_t* gefunden = nullptr;
    bson_error_t fehler;
    if (!mongoc_cursor_next(cursor.get(), &gefunden)) {
        // A false from mongoc_cursor_next means either the end of the results or a failure; only
        // mongoc_cursor_error tells them apart.
        if (mongoc_cursor_error(cursor.get(), &fehler) && merkeAusfall(geteilt, fehler)) {
            return {std::nullopt, treiberText(fehler)};
        }
        return {};
    }
    // The found document belongs to the cursor, so it is converted while the cursor still exists.
    std::optional<Json> j = mongo::alsJson(*gefunden);
    if (!j) {
        return {std::nullopt, QStringLiteral("unreadable document")};
    }
    j->erase("_id");
    return {std::move(j), std::nullopt};
}

Ausgang speichereBlockierend(const mongo::Geteilt& geteilt, const std::string& datenbank,
                             const std::string& sammlung, const Json& dokument) {
    const std::lock_guard<std::mutex> sperre(geteilt->sperre);
    if (geteilt->unerreichbar) {
        return {std::nullopt, QString(), true};
    }
    mongoc_client_t* const client = geteilt->client.get();
    const mongo::Bson neu = mongo::alsBson(dokument);
    // Checked before the server is asked, so a document that cannot be converted leaves the
    // collection untouched.
    if (!neu) {
        return {std::nullopt, QStringLiteral("document cannot be written")};
    }
    mongo::Collection c(mongoc_client_get_collection(client, datenbank.c_str(), sammlung.c_str()));
    // An empty filter matches whatever document there is: the question is whether the collection
    // is empty, not whether "id" 1 exists.
    const mongo::Bson alle = mongo::neuesBson();
    const mongo::Bson optionen(BCON_NEW("limit", BCON_INT64(1)));
    mongo::Cursor cursor(
        mongoc_collection_find_with_opts(c.get(), alle.get(), optionen.get(), nullptr));
    const bson_t* gefunden = nullptr;
    bson_error_t fehler;
    const bool leer = !mongoc_cursor_next(cursor.get(), &gefunden);
    // leer is also true when the search failed. Without this check a lost connection would be
    // taken for an empty collection and lead to an insert.
    if (leer && mongoc_cursor_error(cursor.get(), &fehler) && merkeAusfall(geteilt, fehler)) {
        return {std::nullopt, treiberText(fehler)};
    }
    // gefunden points into the cursor and is invalid from here on; only leer is used further.
    cursor.reset();
    const bool ok =
        leer ? mongoc_collection_insert_one(c.get(), neu.get(), nullptr, nullptr, &fehler)
             : mongoc_collection_replace_one(c.get(), filterId1().get(), neu.get(), nullptr,
                                             nullptr, &fehler);
    if (!ok && merkeAusfall(geteilt, fehler)) {
        return {std::nullopt, treiberText(fehler)};
    }
    return {};
}

// The fields that differ from the basis are set; a document that is not
// there yet is written whole, its keys in the record's order.
Ausgang aenderungenBlockierend(const mongo::Geteilt& geteilt, const std::string& datenbank,
                               const std::string& sammlung, const Json& dokument,
                               const std::optional<Json>& basis) {
    // "id" is set as well (it is 1 already): the answer then says whether the document is there.
    Json setzen = Json::object({{"id", 1}});
    for (auto it = dokument.begin(); it != dokument.end(); ++it) {
        // With the basis {a: 1, b: 2} and the document {a: 1, b: 3} only b is sent, next to "id".
        // Without a basis every field counts as changed. A key found only in the basis is not
        // sent, and "$set" leaves it on the server as it is.
        const bool gleich = basis && basis->is_object() && basis->contains(it.key()) &&
                            (*basis)[it.key()] == it.value();
        if (!gleich && it.key() != "id") {
            setzen[it.key()] = it.value();
        }
    }
    // Both forms are converted before the lock is taken, so other steps do not wait for it; the
    // whole document is needed only if the update matches nothing.
    const mongo::Bson setzenBson = mongo::alsBson(setzen);
    const mongo::Bson ganz = mongo::alsBson(dokument);
    if (!setzenBson || !ganz) {
        return {std::nullopt, QStringLiteral("document cannot be written")};
    }
    const mongo::Bson aenderung = mongo::neuesBson();
    BSON_APPEND_DOCUMENT(aenderung.get(), "$set", setzenBson.get());
    const std::lock_guard<std::mutex> sperre(geteilt->sperre);
    if (geteilt->unerreichbar) {
        return {std::nullopt, QString(), true};
    }
    mongo::Collection c(
        mongoc_client_get_collection(geteilt->client.get(), datenbank.c_str(), sammlung.c_str()));
    mongo::Antwort antwort;
    bson_error_t fehler;
    if (!mongoc_collection_update_one(c.get(), filterId1().get(), aenderung.get(), nullptr,
                                      antwort.ziel(), &fehler) &&
        merkeAusfall(geteilt, fehler)) {
        return {std::nullopt, treiberText(fehler)};
    }
    bson_iter_t it;
    // matchedCount counts the document found even when the update changed none of its values, so
    // an unchanged record is not inserted a second time. With a count of 0 the whole document is
    // inserted below.
    const bool da = bson_iter_init_find(&it, &antwort.wert(), "matchedCount") &&
                    BSON_ITER_HOLDS_NUMBER(&it) && bson_iter_as_int64(&it) > 0;
    if (!da && !mongoc_collection_insert_one(c.get(), ganz.get(), nullptr, nullptr, &fehler) &&
        merkeAusfall(geteilt, fehler)) {
        return {std::nullopt, treiberText(fehler)};
    }
    return {};
}

// MongoDB's code for a second document with the same "_id".
constexpr uint32_t doppelterSchluessel = 11000;

// The lease is one document of its own collection, taken or renewed in one
// conditional update: it matches when this installation holds the lease or
// the lease has run out; otherwise the insert that the upsert tries fails on
// the document's fixed "_id", which means the other installation holds it.
std::optional<bool> pachtBlockierend(const mongo::Geteilt& geteilt, const std::string& datenbank,
                                     const std::string& inhaber, qint64 jetztMs, qint64 bisMs) {
    // Say A holds the lease until 1000. B asking at 1000 does not match, since "$lt" is strict,
    // and gets false; at 1001 B matches and takes over. A matches at either time and just moves
    // the end. With no document yet, the upsert creates it with this "_id".
    const mongo::Bson filter(BCON_NEW("_id", BCON_UTF8("fahrzeug"), "$or", "[", "{", "inhaber",
                                      BCON_UTF8(inhaber.c_str()), "}", "{", "bis", "{", "$lt",
                                      BCON_DATE_TIME(jetztMs), "}", "}", "]"));
    const mongo::Bson aenderung(BCON_NEW("$set", "{", "inhaber", BCON_UTF8(inhaber.c_str()), "bis",
                                         BCON_DATE_TIME(bisMs), "}"));
    const mongo::Bson optionen(BCON_NEW("upsert", BCON_BOOL(true)));
    const std::lock_guard<std::mutex> sperre(geteilt->sperre);
    if (geteilt->unerreichbar) {
        return std::nullopt;
    }
    mongo::Collection c(
        mongoc_client_get_collection(geteilt->client.get(), datenbank.c_str(), kPachtSammlung));
    bson_error_t fehler;
    if (mongoc_collection_update_one(c.get(), filter.get(), aenderung.get(), optionen.get(),
                                     nullptr, &fehler)) {
        return true;
    }
    // A duplicate key is a proper answer, "held by another", and so no outage. Any other failure
    // leaves the question open and yields no value.
    if (fehler.code == doppelterSchluessel) {
        return false;
    }
    merkeAusfall(geteilt, fehler);
    return std::nullopt;
}

// MongoDB's code for "collection already exists".
constexpr uint32_t namespaceExists = 48;

std::optional<QString> erzeugeBlockierend(const mongo::Geteilt& geteilt,
                                          const std::string& datenbank,
                                          const std::string& sammlung) {
    const std::lock_guard<std::mutex> sperre(geteilt->sperre);
    mongoc_client_t* const client = geteilt->client.get();
    mongo::Datenbank db(mongoc_client_get_database(client, datenbank.c_str()));
    bson_error_t fehler;
    mongo::Collection c(
        mongoc_database_create_collection(db.get(), sammlung.c_str(), nullptr, &fehler));
    // The code is compared together with its domain, because the same number can mean something
    // else in another part of the driver. A collection that already exists counts as success, so
    // the call can be repeated.
    if (c || (fehler.domain == MONGOC_ERROR_SERVER && fehler.code == namespaceExists)) {
        return std::nullopt;
    }
    return treiberText(fehler);
}

QString befehlBlockierend(const mongo::Geteilt& geteilt, const std::string& datenbank,
                          const Json& dokument) {
    const std::lock_guard<std::mutex> sperre(geteilt->sperre);
    mongoc_client_t* const client = geteilt->client.get();
    const mongo::Bson befehl = mongo::alsBson(dokument);
    if (!befehl) {
        return QStringLiteral("command cannot be written");
    }
    mongo::Antwort antwort;
    bson_error_t fehler;
    const bool gesendet = mongoc_client_command_simple(client, datenbank.c_str(), befehl.get(),
                                                       nullptr, antwort.ziel(), &fehler);
    bson_iter_t it;
    // The reply is judged before the driver's own result, since a refused command still brings a
    // reply with the server's reason. The number may arrive as an integer or a double, hence the
    // general test.
    if (bson_iter_init_find(&it, &antwort.wert(), "ok") && BSON_ITER_HOLDS_NUMBER(&it) &&
        bson_iter_as_double(&it) == 1.0) {
        return QStringLiteral("ok");
    }
    if (bson_iter_init_find(&it, &antwort.wert(), "errmsg") && BSON_ITER_HOLDS_UTF8(&it)) {
        return QString::fromUtf8(bson_iter_utf8(&it, nullptr));
    }
    // Reached when the reply has neither field that was looked for, as when the server could not
    // be reached and the reply stayed empty.
    return gesendet ? QStringLiteral("command failed") : treiberText(fehler);
}

}  // namespace

MongoVerbindung::MongoVerbindung(mongo::Geteilt client, QString datenbank, QStringList geheimnisse)
    : client_(std::move(client)),
      datenbank_(std::move(datenbank)),
      geheimnisse_(std::move(geheimnisse)) {}

MongoVerbindung::~MongoVerbindung() {
    // In a destructor this runs the class's own close(). After an earlier close() it does nothing
    // more.
    close();
}

QCoro::Task<std::optional<Json>> MongoVerbindung::loadData(QString sammlung) {
    // The worker gets its own share of the client, so a close() in the meantime cannot free it
    // under the running step. This object must still outlive the await, because geheimnisse_ is
    // read afterwards.
    QFuture<Ausgang> schritt = mongo::aufArbeiter(ladeBlockierend, client_,
                                                  datenbank_.toStdString(), sammlung.toStdString());
    Ausgang a = co_await schritt;
    // A skipped load carries no failure text, so it yields no document and logs nothing.
    if (a.fehler) {
        ohneWarten(insertElement(QStringLiteral("Error load Collection ") + sammlung +
                                 QStringLiteral(", ") + ohneGeheimnisse(*a.fehler, geheimnisse_)));
    }
    co_return a.dokument;
}

QCoro::Task<> MongoVerbindung::saveData(QString sammlung, Json dokument) {
    QFuture<Ausgang> schritt =
        mongo::aufArbeiter(speichereBlockierend, client_, datenbank_.toStdString(),
                           sammlung.toStdString(), std::move(dokument));
    Ausgang a = co_await schritt;
    // Skipped writes stay out of the log, so one outage does not add a line for each write left in
    // the session. The caller learns of a failure only through the log.
    if (a.fehler && !a.uebersprungen) {
        ohneWarten(insertElement(ohneGeheimnisse(*a.fehler, geheimnisse_)));
    }
}

QCoro::Task<bool> MongoVerbindung::saveAenderungen(QString sammlung, Json dokument,
                                                   std::optional<Json> basis) {
    QFuture<Ausgang> schritt =
        mongo::aufArbeiter(aenderungenBlockierend, client_, datenbank_.toStdString(),
                           sammlung.toStdString(), std::move(dokument), std::move(basis));
    Ausgang a = co_await schritt;
    if (a.fehler && !a.uebersprungen) {
        ohneWarten(insertElement(ohneGeheimnisse(*a.fehler, geheimnisse_)));
    }
    // A skipped write also yields false, because its failure is set, if empty. The caller can then
    // keep its changes as not yet written.
    co_return !a.fehler;
}

QCoro::Task<std::optional<bool>> MongoVerbindung::pachte(QString inhaber, QDateTime jetzt,
                                                         QDateTime bis) {
    // Both times come from the caller's clock and travel as milliseconds since the epoch, so time
    // zones play no part. True means held by inhaber, false held by another, no value means that
    // it could not be found out.
    QFuture<std::optional<bool>> schritt = mongo::aufArbeiter(
        pachtBlockierend, client_, datenbank_.toStdString(), inhaber.toStdString(),
        jetzt.toMSecsSinceEpoch(), bis.toMSecsSinceEpoch());
    co_return co_await schritt;
}

QCoro::Task<std::optional<QString>> MongoVerbindung::createCollection(QString sammlung) {
    QFuture<std::optional<QString>> schritt = mongo::aufArbeiter(
        erzeugeBlockierend, client_, datenbank_.toStdString(), sammlung.toStdString());
    std::optional<QString> fehler = co_await schritt;
    if (fehler) {
        // Unlike the load and save methods, this one logs nothing; the cleaned text goes to the
        // caller.
        co_return ohneGeheimnisse(*fehler, geheimnisse_);
    }
    co_return std::nullopt;
}

QCoro::Task<QString> MongoVerbindung::befehl(Json dokument, QStringList geheimnisse) {
    QFuture<QString> schritt = mongo::aufArbeiter(befehlBlockierend, client_,
                                                  datenbank_.toStdString(), std::move(dokument));
    const QString ergebnis = co_await schritt;
    // "ok" is passed on untouched: a password that occurs in it, such as "k", would otherwise turn
    // it into "o***" and the caller would see a failure.
    if (ergebnis == QLatin1String("ok")) {
        co_return ergebnis;
    }
    // The command's own secrets, such as a new password, are not among the connection's, so both
    // lists are applied.
    co_return ohneGeheimnisse(ergebnis, geheimnisse_ + geheimnisse);
}

void MongoVerbindung::close() {
    // The last user of a shared client lets it go on a worker.
    client_.reset();
}
