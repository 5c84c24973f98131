/*
 * Opens MongoDB connections for an account and runs the account commands over them. Every open
 * goes through openDB, which hands the blocking work to a worker: build and check the URI, check
 * the set members, create the client, ping. The outcome is either a connection or an error text.
 * Between sitzungBeginnen and sitzungBeenden, opens with equal settings share one result. The
 * account commands check the account name first, then open, and pass the opening on to sende,
 * which also closes it.
 */
#include "server/mongodb.h"

#include <qcoro/qcorofuture.h>
#include <QFile>

#include "core/async.h"
#include "server/clientbau.h"
#include "server/kontobefehle.h"
#include "server/mongohuelle.h"
#include "server/mongotext.h"
#include "server/verbindungsprobe.h"
#include "state/globals.h"
#include "store/logeintrag.h"

namespace {

// A non-empty verbindungsString takes precedence; host and port are then not used for the open.
struct Anmeldung {
    QString host, port, userName, passwort, datenbank, verbindungsString;
};

// MongoDB's switches that turn the certificate or host name check off.
const char* const unsichereOptionen[] = {MONGOC_URI_TLSINSECURE,
                                         MONGOC_URI_TLSALLOWINVALIDCERTIFICATES,
                                         MONGOC_URI_TLSALLOWINVALIDHOSTNAMES};

// The connection string of the open: the one built from host and port, or
// the installation's own full one with this account's name and password, TLS
// on and authentication against "admin" unless it names another source.
// Fills `fehler` when there is none.
mongo::Uri verbindungsUri(const Anmeldung& a, QString& fehler) {
    bson_error_t treiber;
    if (a.verbindungsString.isEmpty()) {
        fehler = ungueltigeVerbindungsdaten(a.host, a.port, a.datenbank);
        if (!fehler.isEmpty()) {
            return {};
        }
        mongo::Uri uri(mongoc_uri_new_with_error(
            mongodbString(a.host, a.port, a.userName, a.passwort, a.datenbank).toUtf8().constData(),
            &treiber));
        if (!uri) {
            // The driver's text may quote the string with the password in it.
            fehler = QStringLiteral("Invalid connection string");
        }
        return uri;
    }
    fehler = ungueltigerVerbindungsString(a.verbindungsString, a.datenbank);
    if (!fehler.isEmpty()) {
        return {};
    }
    // Name and password are set further down through the driver's setters, which take them as
    // plain text, so special characters need no percent-encoding.
    mongo::Uri uri(mongoc_uri_new_with_error(
        ohneZugangsdaten(a.verbindungsString).trimmed().toUtf8().constData(), &treiber));
    if (!uri) {
        fehler = QStringLiteral("Invalid connection string");
        return {};
    }
    // Asked of the parsed URI and not of the text, so the driver's own reading of the options
    // decides.
    for (const char* option : unsichereOptionen) {
        if (mongoc_uri_get_option_as_bool(uri.get(), option, false)) {
            fehler = QStringLiteral("Invalid connection string: TLS checks cannot be switched off");
            return {};
        }
    }
    bson_iter_t it;
    const bson_t* anmeldung = mongoc_uri_get_credentials(uri.get());
    const bool eigeneQuelle =
        anmeldung != nullptr && bson_iter_init_find_case(&it, anmeldung, MONGOC_URI_AUTHSOURCE);
    // Without an authSource the driver would fall back to the URI's database, so an open of "anna"
    // would look for the user there; hence "admin" is set. A source named in the string is kept.
    // The first setter that fails ends the chain, and TLS is switched on even if the string does
    // not ask for it.
    if (!mongoc_uri_set_username(uri.get(), a.userName.toUtf8().constData()) ||
        !mongoc_uri_set_password(uri.get(), a.passwort.toUtf8().constData()) ||
        !mongoc_uri_set_database(uri.get(), a.datenbank.toUtf8().constData()) ||
        (!eigeneQuelle && !mongoc_uri_set_auth_source(uri.get(), "admin")) ||
        !mongoc_uri_set_option_as_bool(uri.get(), MONGOC_URI_TLS, true)) {
        fehler = QStringLiteral("Invalid connection string");
        return {};
    }
    return uri;
}

// Blocks on the network and therefore belongs on a worker. Returns a client with an empty error
// text, or no client and the reason.
Rohoeffnung oeffneBlockierend(const Anmeldung& a, const QString& caDatei) {
    // Has to come before the first driver call, as libmongoc needs its initialisation.
    mongo::initialisiere();
    QString ungueltig;
    const mongo::Uri uri = verbindungsUri(a, ungueltig);
    if (!uri) {
        return {nullptr, ungueltig};
    }
    const QStringList geheimnisse{a.passwort};
    bson_error_t fehler;
    // The cycle waits for the server: a server that does not answer must
    // not hold the car's queries and commands back for long.
    mongoc_uri_set_option_as_int32(uri.get(), MONGOC_URI_CONNECTTIMEOUTMS, kServerWartezeitMs);
    mongoc_uri_set_option_as_int32(uri.get(), MONGOC_URI_SERVERSELECTIONTIMEOUTMS,
                                   kServerWartezeitMs);
    // Limits the wait for an answer once connected, while the two values above limit reaching a
    // server. All three are set after the string was parsed and so override times given in it.
    mongoc_uri_set_option_as_int32(uri.get(), MONGOC_URI_SOCKETTIMEOUTMS, kServerAntwortzeitMs);
    // A CA file named in the string wins over the configured one. Setting the option also makes
    // neuerClient leave out the system's CA folder.
    if (!caDatei.isEmpty() &&
        mongoc_uri_get_option_as_utf8(uri.get(), MONGOC_URI_TLSCAFILE, nullptr) == nullptr) {
        mongoc_uri_set_option_as_utf8(uri.get(), MONGOC_URI_TLSCAFILE,
                                      QFile::encodeName(caDatei).constData());
    }
    // Comes after the CA option, because the probes copy the TLS options from this URI, and before
    // the ping, with which the driver would begin to follow the set.
    if (const QString satz = unbrauchbareSatzmitglieder(uri.get()); !satz.isEmpty()) {
        return {nullptr, satz};
    }
    mongo::Client client = neuerClient(uri.get(), &fehler);
    if (!client) {
        return {nullptr, ohneGeheimnisse(QString::fromUtf8(fehler.message), geheimnisse)};
    }
    mongoc_client_set_error_api(client.get(), MONGOC_ERROR_API_VERSION_2);
    // The driver connects lazily; the ping makes a wrong address, certificate
    // or password show here and not at the first read.
    const mongo::Bson ping(BCON_NEW("ping", BCON_INT32(1)));
    mongo::Antwort antwort;
    if (!mongoc_client_command_simple(client.get(), "admin", ping.get(), nullptr, antwort.ziel(),
                                      &fehler)) {
        QString text = ohneGeheimnisse(QString::fromUtf8(fehler.message), geheimnisse);
        // These two driver texts only say that the connection broke, so host and port are probed
        // for a closer reason; without one the driver's text stays. For a full connection string,
        // host and port need not describe the server.
        if (a.verbindungsString.isEmpty() &&
            (text.contains(QLatin1String("connection closed calling")) ||
             text.contains(QLatin1String("connection error calling")))) {
            text = verbindungsUrsache(a.host, a.port).value_or(text);
        }
        return {nullptr, abgebildeterFehler(text)};
    }
    return {mongo::teile(std::move(client)), {}};
}

// createCollections treats the two groups differently: a failure in this one is only logged and
// the next name follows, a failure in the second group ends the call with its error.
const char* const ersteSammlungen[] = {"config",        "ladeKlimaKonfig", "daciaAnmeldedaten",
                                       "batteryStatus", "cockpit",         "location",
                                       "hvacStatus",    "arbeitsdaten"};
const char* const weitereSammlungen[] = {"proxydaten", "logging", "extern", "statistik"};

}  // namespace

MongoZugang::MongoZugang(MongoEinstellungen einstellungen)
    : einstellungen_(std::move(einstellungen)) {}

// The session key joins all six values with a NUL character, so that "ab", "c" and "a", "bc" stay
// different keys. Outside a session each call starts an open of its own.
QCoro::Task<MongoOeffnung> MongoZugang::openDB(QString host, QString port, QString userName,
                                               QString passwort, QString datenbank,
                                               QString verbindungsString) {
    Anmeldung a{host, port, userName, passwort, datenbank, verbindungsString};
    // Within a session the same settings reuse the open (also one still under way).
    const QString schluessel =
        QStringList{host, port, userName, passwort, datenbank, verbindungsString}.join(QChar(0));
    QFuture<Rohoeffnung> schritt;
    if (auto it = sitzung_.find(schluessel); sitzungen_ > 0 && it != sitzung_.end()) {
        schritt = it->second;
    } else {
        // Counts the opens actually started, not the reused ones.
        ++anmeldungen_;
        schritt = mongo::aufArbeiter(oeffneBlockierend, a, einstellungen_.tlsCaDatei);
        // The future is stored before it is awaited, so a second call finds the open still under
        // way and waits for the same one. A failed open is kept as well: the same settings get the
        // same error until the session ends.
        if (sitzungen_ > 0) {
            sitzung_.insert_or_assign(schluessel, schritt);
        }
    }
    Rohoeffnung roh = co_await schritt;
    if (!roh.fehler.isEmpty()) {
        // Logged without waiting, so that the log entry does not delay the caller's answer.
        ohneWarten(insertElement(roh.fehler));
        co_return MongoOeffnung{nullptr, roh.fehler};
    }
    co_return MongoOeffnung{
        std::make_unique<MongoVerbindung>(std::move(roh.client), datenbank, QStringList{passwort}),
        {}};
}

// Sessions nest; each begin needs its own end.
void MongoZugang::sitzungBeginnen() {
    ++sitzungen_;
}

void MongoZugang::sitzungBeenden() {
    // After two begins the first end only lowers the count to 1 and keeps the opens; the second
    // drops them. An end without a begin changes nothing.
    if (sitzungen_ > 0 && --sitzungen_ == 0) {
        sitzung_.clear();
    }
}

QCoro::Task<ServerOeffnung> MongoZugang::openUserDB(ConfigProxyServer konto) {
    // Checked before the open because the user name also serves as the database name.
    if (const QString f = ungueltigerKontoname(konto.dbUserName); !f.isEmpty()) {
        co_return ServerOeffnung{nullptr, f};
    }
    MongoOeffnung o = co_await openDB(konto.dbAdresse, konto.dbPort, konto.dbUserName,
                                      konto.dbPasswort, konto.dbUserName, konto.verbindungsString);
    co_return ServerOeffnung{std::move(o.verbindung), o.fehler};
}

// No coroutine itself: openDB takes its strings by value, so konto only has to live until this
// call returns, not until the task is finished.
QCoro::Task<MongoOeffnung> MongoZugang::openAdmin(const ConfigProxyServer& konto) {
    return openDB(konto.dbAdresse, konto.dbPort, konto.dbUserName, konto.dbPasswort,
                  QStringLiteral("admin"), konto.verbindungsString);
}

QCoro::Task<QString> MongoZugang::createCollections(ConfigProxyServer konto) {
    if (const QString f = ungueltigerKontoname(konto.dbUserName); !f.isEmpty()) {
        co_return f;
    }
    MongoOeffnung o = co_await openDB(konto.dbAdresse, konto.dbPort, konto.dbUserName,
                                      konto.dbPasswort, konto.dbUserName, konto.verbindungsString);
    if (!o.fehler.isEmpty()) {
        ohneWarten(insertElement(o.fehler));
        co_return o.fehler;
    }
    for (const char* name : ersteSammlungen) {
        auto anlegen = o.verbindung->createCollection(QString::fromLatin1(name));
        if (auto fehler = co_await std::move(anlegen)) {
            ohneWarten(insertElement(*fehler));
        }
    }
    for (const char* name : weitereSammlungen) {
        auto anlegen = o.verbindung->createCollection(QString::fromLatin1(name));
        if (auto fehler = co_await std::move(anlegen)) {
            // Once the open has succeeded, the connection is closed before an error is returned
            // too; the names after the failed one are not tried.
            o.verbindung->close();
            co_return *fehler;
        }
    }
    o.verbindung->close();
    co_return QStringLiteral("ok");
}

// Success is an empty text here, not "ok" as in the methods that create or delete.
QCoro::Task<QString> MongoZugang::testeZugang(ConfigProxyServer konto) {
    ServerOeffnung o = co_await openUserDB(konto);
    if (o.verbindung) {
        o.verbindung->close();
    }
    co_return o.fehler;
}

// Takes over the opening. A failed one comes back as its own error text, so callers can pass on
// the result of openDB unchecked.
QCoro::Task<QString> MongoZugang::sende(MongoOeffnung oeffnung, Json befehl,
                                        QStringList geheimnisse) {
    if (!oeffnung.fehler.isEmpty()) {
        co_return oeffnung.fehler;
    }
    const QString ergebnis = co_await oeffnung.verbindung->befehl(std::move(befehl), geheimnisse);
    oeffnung.verbindung->close();
    co_return ergebnis;
}

QCoro::Task<QString> MongoZugang::createMongoUserMitDb(ConfigProxyServer konto) {
    // The user has to exist first, because createCollections logs in as that user.
    const QString ergebnis = co_await createMongoUserRollen(konto);
    if (ergebnis != QLatin1String("ok")) {
        co_return ergebnis;
    }
    co_return co_await createCollections(konto);
}

QCoro::Task<QString> MongoZugang::createMongoUserRollen(ConfigProxyServer konto) {
    if (const QString f = ungueltigerKontoname(konto.dbUserName); !f.isEmpty()) {
        co_return f;
    }
    const QString admin = QStringLiteral("admin");
    // Logs in with the creating account, not the new one, and on "admin": a user is stored in the
    // database that receives createUser, and "admin" is where verbindungsUri authenticates by
    // default.
    MongoOeffnung o = co_await openDB(konto.dbAdresse, konto.dbPort, konto.userCreateUserName,
                                      konto.userCreateUserPasswort, admin, konto.verbindungsString);
    // The command carries the new user's password, which is not the one this connection was opened
    // with, so it is passed along as a secret of its own.
    const QStringList geheim{konto.dbPasswort};
    QCoro::Task<QString> gesendet = sende(std::move(o), kontobefehle::createUser(konto), geheim);
    co_return co_await std::move(gesendet);
}

// Logs in with the password still held in konto. konto is a copy, so after "ok" the caller has to
// adopt the new password itself.
QCoro::Task<QString> MongoZugang::changeMongoUserPw(ConfigProxyServer konto,
                                                    QString neuesPasswort) {
    if (const QString f = ungueltigerKontoname(konto.dbUserName); !f.isEmpty()) {
        co_return f;
    }
    MongoOeffnung o = co_await openAdmin(konto);
    const QStringList geheim{neuesPasswort};
    QCoro::Task<QString> gesendet =
        sende(std::move(o), kontobefehle::updateUser(konto.dbUserName, neuesPasswort), geheim);
    co_return co_await std::move(gesendet);
}

QCoro::Task<QString> MongoZugang::deleteMongoDB(ConfigProxyServer konto) {
    if (const QString f = ungueltigerKontoname(konto.dbUserName); !f.isEmpty()) {
        co_return f;
    }
    // Opened on the account's own database, since dropDatabase removes whichever database receives
    // it.
    MongoOeffnung o = co_await openDB(konto.dbAdresse, konto.dbPort, konto.dbUserName,
                                      konto.dbPasswort, konto.dbUserName, konto.verbindungsString);
    QCoro::Task<QString> gesendet = sende(std::move(o), kontobefehle::dropDatabase());
    co_return co_await std::move(gesendet);
}

QCoro::Task<QString> MongoZugang::deleteMongoUser(ConfigProxyServer konto) {
    // The database goes first: once the user is deleted, this login could no longer drop it. If
    // the drop fails, the user remains and the call can be repeated.
    const QString ergebnis = co_await deleteMongoDB(konto);
    if (ergebnis != QLatin1String("ok")) {
        co_return ergebnis;
    }
    MongoOeffnung o = co_await openAdmin(konto);
    QCoro::Task<QString> gesendet = sende(std::move(o), kontobefehle::dropUser(konto.dbUserName));
    co_return co_await std::move(gesendet);
}

// The registry and the caller get the same instance, which mongoZugang then finds again.
std::shared_ptr<MongoZugang> installiereMongoZugang(MongoEinstellungen einstellungen) {
    auto zugang = std::make_shared<MongoZugang>(std::move(einstellungen));
    globals::setzeServerZugang(zugang);
    return zugang;
}

// Null if no server access is registered or if it is of another type, so callers have to check.
MongoZugang* mongoZugang() {
    return dynamic_cast<MongoZugang*>(globals::serverZugang());
}
