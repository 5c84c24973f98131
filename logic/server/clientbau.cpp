#include "server/clientbau.h"

#include <openssl/x509.h>
#include <QByteArray>
#include <QDeadlineTimer>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "server/verbindungsprobe.h"

namespace {

bool beginntMit(const char* text, const char* anfang) {
    return strncasecmp(text, anfang, std::strlen(anfang)) == 0;
}

bool tlsOption(const char* name) {
    return beginntMit(name, "tls") || beginntMit(name, "ssl");
}

// The string sets TLS options of its own beyond switching TLS on.
bool eigeneTlsOptionen(const mongoc_uri_t* uri) {
    bson_iter_t it;
    const bson_t* optionen = mongoc_uri_get_options(uri);
    if (optionen == nullptr || !bson_iter_init(&it, optionen)) {
        return false;
    }
    while (bson_iter_next(&it)) {
        const char* name = bson_iter_key(&it);
        if (tlsOption(name) && strcasecmp(name, MONGOC_URI_TLS) != 0 &&
            strcasecmp(name, MONGOC_URI_SSL) != 0) {
            return true;
        }
    }
    return false;
}

// The system's hashed CA folder, or empty where there is none to use: then
// the driver's default (bundle and folder) stays.
QByteArray systemCaOrdner() {
    if (!qEnvironmentVariableIsEmpty("SSL_CERT_FILE")) {
        return {};
    }
    QByteArray ordner = qgetenv(X509_get_default_cert_dir_env());
    if (ordner.isEmpty()) {
        ordner = X509_get_default_cert_dir();
    }
    // OpenSSL finds a certificate there by the hash of its subject, in files
    // named HASH.0; a folder without them would trust nothing.
    QDirIterator gehashte(QFile::decodeName(ordner), {QStringLiteral("????????.0")},
                          QDir::Files | QDir::System);
    return gehashte.hasNext() ? ordner : QByteArray();
}

// An address as the driver takes it from a set member's answer: host or
// [IPv6] with an optional port, one of them.
bool brauchbareAdresse(const char* adresse) {
    static const QRegularExpression form(
        QStringLiteral(R"(^(?:[A-Za-z0-9._-]+|\[[0-9A-Fa-f:.]+\])(?::[0-9]{1,5})?$)"));
    const QString text = QString::fromUtf8(adresse);
    if (!form.match(text).hasMatch()) {
        return false;
    }
    const int doppelpunkt = text.lastIndexOf(QLatin1Char(':'));
    if (doppelpunkt > text.lastIndexOf(QLatin1Char(']'))) {
        const int port = text.mid(doppelpunkt + 1).toInt();
        if (port < 1 || port > 65535) {
            return false;
        }
    }
    mongo::Uri uri(mongoc_uri_new_with_error(("mongodb://" + text.toUtf8()).constData(), nullptr));
    const mongoc_host_list_t* hosts = uri ? mongoc_uri_get_hosts(uri.get()) : nullptr;
    return hosts != nullptr && hosts->next == nullptr;
}

// Every member address in a server's answer on its set is usable.
bool brauchbareMitglieder(const bson_t& antwort) {
    bson_iter_t it;
    for (const char* liste : {"hosts", "passives", "arbiters"}) {
        bson_iter_t eintrag;
        if (!bson_iter_init_find(&it, &antwort, liste)) {
            continue;
        }
        if (!BSON_ITER_HOLDS_ARRAY(&it) || !bson_iter_recurse(&it, &eintrag)) {
            return false;
        }
        while (bson_iter_next(&eintrag)) {
            if (!BSON_ITER_HOLDS_UTF8(&eintrag) ||
                !brauchbareAdresse(bson_iter_utf8(&eintrag, nullptr))) {
                return false;
            }
        }
    }
    for (const char* einzeln : {"primary", "me"}) {
        if (bson_iter_init_find(&it, &antwort, einzeln) &&
            (!BSON_ITER_HOLDS_UTF8(&it) || !brauchbareAdresse(bson_iter_utf8(&it, nullptr)))) {
            return false;
        }
    }
    return true;
}

// A direct connection to one seed with the string's TLS options, no login,
// no set to follow, and `wartezeitMs` for all of it.
mongo::Uri einzelUri(const mongoc_uri_t* uri, const mongoc_host_list_t& host, int wartezeitMs) {
    mongo::Uri einzeln(mongoc_uri_new_for_host_port(host.host, host.port));
    if (!einzeln) {
        return {};
    }
    bson_iter_t it;
    const bson_t* optionen = mongoc_uri_get_options(uri);
    if (optionen != nullptr && bson_iter_init(&it, optionen)) {
        while (bson_iter_next(&it)) {
            const char* name = bson_iter_key(&it);
            if (BSON_ITER_HOLDS_UTF8(&it) && tlsOption(name)) {
                mongoc_uri_set_option_as_utf8(einzeln.get(), name, bson_iter_utf8(&it, nullptr));
            } else if (BSON_ITER_HOLDS_BOOL(&it) && tlsOption(name)) {
                mongoc_uri_set_option_as_bool(einzeln.get(), name, bson_iter_bool(&it));
            }
        }
    }
    mongoc_uri_set_option_as_bool(einzeln.get(), MONGOC_URI_TLS, true);
    mongoc_uri_set_option_as_bool(einzeln.get(), MONGOC_URI_DIRECTCONNECTION, true);
    for (const char* zeit : {MONGOC_URI_CONNECTTIMEOUTMS, MONGOC_URI_SERVERSELECTIONTIMEOUTMS,
                             MONGOC_URI_SOCKETTIMEOUTMS}) {
        mongoc_uri_set_option_as_int32(einzeln.get(), zeit, wartezeitMs);
    }
    return einzeln;
}

}  // namespace

mongo::Client neuerClient(const mongoc_uri_t* uri, bson_error_t* fehler) {
    mongo::Client client(mongoc_client_new_from_uri_with_error(uri, fehler));
    if (!client || eigeneTlsOptionen(uri)) {
        return client;
    }
    const QByteArray ordner = systemCaOrdner();
    if (!ordner.isEmpty()) {
        mongoc_ssl_opt_t tls = {};
        tls.ca_dir = ordner.constData();
        mongoc_client_set_ssl_opts(client.get(), &tls);
    }
    return client;
}

QString unbrauchbareSatzmitglieder(const mongoc_uri_t* uri) {
    const mongoc_host_list_t* hosts = mongoc_uri_get_hosts(uri);
    const bool satz =
        mongoc_uri_get_replica_set(uri) != nullptr || (hosts != nullptr && hosts->next != nullptr);
    if (!satz || mongoc_uri_get_option_as_bool(uri, MONGOC_URI_DIRECTCONNECTION, false)) {
        return {};
    }
    // The check shares the open's wait for a server to connect: frozen seeds
    // must not add one wait each to the cycle.
    const QDeadlineTimer frist(kServerWartezeitMs);
    for (const mongoc_host_list_t* h = hosts; h != nullptr && !frist.hasExpired(); h = h->next) {
        const mongo::Uri einzeln =
            einzelUri(uri, *h, int(std::max<qint64>(frist.remainingTime(), 1)));
        bson_error_t fehler;
        mongo::Client client = einzeln ? neuerClient(einzeln.get(), &fehler) : mongo::Client();
        if (!client) {
            continue;
        }
        mongoc_client_set_error_api(client.get(), MONGOC_ERROR_API_VERSION_2);
        const mongo::Bson frage(BCON_NEW("isMaster", BCON_INT32(1)));
        mongo::Antwort antwort;
        // A seed that does not answer is the open's own failure to report.
        if (mongoc_client_command_simple(client.get(), "admin", frage.get(), nullptr,
                                         antwort.ziel(), &fehler) &&
            !brauchbareMitglieder(antwort.wert())) {
            return QStringLiteral(
                       "Proxy error: the server %1 names a replica set member address that "
                       "cannot be used")
                .arg(QString::fromUtf8(h->host_and_port));
        }
    }
    return {};
}
