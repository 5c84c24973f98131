#include <gtest/gtest.h>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>
#include <memory>
#include <set>
#include <string>

#include "core/async.h"
#include "ferretserver.h"
#include "server/bsonjson.h"
#include "server/kontobefehle.h"
#include "server/mongodb.h"
#include "server/mongohuelle.h"
#include "server/mongotext.h"
#include "server/paarung.h"
#include "server/verbindungsprobe.h"
#include "store/dbservice.h"
#include "store/ladedaten.h"
#include "store/logeintrag.h"
#include "store/serverspeicher.h"
#include "store/speicherdaten.h"
#include "testumgebung.h"
#include "testwerkzeug.h"

// Every password of this suite carries the marker "Kv-Geheim" (the
// administrator's "Kv-Admin-Geheim"); CTest fails the suite when the marker
// or a connection string shows in its output.

namespace {

TEST(MongoText, ConnectionStringEncodesUserAndPassword) {
    EXPECT_EQ(mongodbString(QStringLiteral("db.example.org"), QStringLiteral("27017"),
                            QStringLiteral("an@na"), QStringLiteral("p:w@x/y%z"),
                            QStringLiteral("an@na")),
              QStringLiteral("mongodb://an%40na:p%3Aw%40x%2Fy%25z@db.example.org:27017/an@na"
                             "?tls=true&authSource=admin"));
}

TEST(MongoText, OnlyPlainHostPortAndDatabaseGoIntoTheString) {
    struct Fall {
        const char *host, *port, *db, *fehler;
    };
    const Fall faelle[] = {
        {"127.0.0.1", "27017", "kelvaro", ""},
        {"db-1.example.org", "1", "a_b", ""},
        {"[::1]", "65535", "x", ""},
        {"host/?tls=false&x=", "27017", "db", "Invalid server address"},
        {"", "27017", "db", "Invalid server address"},
        {"host,other", "27017", "db", "Invalid server address"},
        {"host", "0", "db", "Invalid port"},
        {"host", "65536", "db", "Invalid port"},
        {"host", "27017?tls=false", "db", "Invalid port"},
        {"host", "27017", "db?tls=false", "Invalid database name"},
        {"host", "27017", "a.b", "Invalid database name"},
        {"host", "27017", "", "Invalid database name"},
    };
    for (const Fall& f : faelle) {
        EXPECT_EQ(ungueltigeVerbindungsdaten(QString::fromUtf8(f.host), QString::fromUtf8(f.port),
                                             QString::fromUtf8(f.db)),
                  QString::fromUtf8(f.fehler))
            << f.host << ' ' << f.port << ' ' << f.db;
    }
}

TEST(MongoText, FailuresAUserCanActOnGetShortTexts) {
    const std::pair<const char*, const char*> faelle[] = {
        {"No suitable servers found: [Failed to resolve 'x.invalid']",
         "Proxy error: Failed host lookup"},
        {"No suitable servers found: [connection timeout calling hello on 'h:1']",
         "Proxy error: Time Out"},
        {"connect: No route to host", "Proxy error: No Route to Host"},
        {"Connection refused", "Proxy error: Connection refused"},
        {"Authentication failed.", "Authentication failed."},
    };
    for (const auto& [roh, text] : faelle) {
        EXPECT_EQ(abgebildeterFehler(QString::fromUtf8(roh)), QString::fromUtf8(text)) << roh;
    }
}

TEST(MongoText, RefusedConnectIsACauseOfItsOwn) {
    QTcpServer offen;
    ASSERT_TRUE(offen.listen(QHostAddress::LocalHost, 0));
    const QString port = QString::number(offen.serverPort());
    EXPECT_FALSE(verbindungsUrsache(QStringLiteral("127.0.0.1"), port));  // it connects
    offen.close();
    const auto ursache = verbindungsUrsache(QStringLiteral("127.0.0.1"), port);
    ASSERT_TRUE(ursache);
    EXPECT_EQ(abgebildeterFehler(*ursache), "Proxy error: Connection refused");
}

// The account's database bears its name: the server's own databases and
// names it refuses are turned away before any connect, so nothing reaches a
// server (the port here is closed; a connect would say so instead).
TEST(Kontobefehle, ReservedOrInvalidNamesAreRefusedBeforeAnythingIsSent) {
    QTcpServer offen;
    ASSERT_TRUE(offen.listen(QHostAddress::LocalHost, 0));
    const QString port = QString::number(offen.serverPort());
    offen.close();
    const QString reserviert =
        QStringLiteral("Invalid user name: admin, local and config belong to the server");
    const std::pair<const char*, QString> faelle[] = {
        {"admin", reserviert},
        {"local", reserviert},
        {"config", reserviert},
        {"Admin", reserviert},
        {"a.b", QStringLiteral("Invalid database name")},
        {"", QStringLiteral("Invalid database name")},
    };
    MongoZugang z;
    for (const auto& [name, text] : faelle) {
        ConfigProxyServer k = ConfigProxyServer::create();
        k.dbAdresse = QStringLiteral("127.0.0.1");
        k.dbPort = port;
        k.dbUserName = QString::fromUtf8(name);
        k.dbPasswort = QStringLiteral("Kv-Geheim-n");
        EXPECT_EQ(warte(z.createMongoUserMitDb(k)), text) << name;
        EXPECT_EQ(warte(z.testeZugang(k)), text) << name;
        EXPECT_EQ(warte(z.changeMongoUserPw(k, QStringLiteral("Kv-Geheim-m"))), text) << name;
        EXPECT_EQ(warte(z.deleteMongoUser(k)), text) << name;
    }
}

TEST(MongoText, SecretsLeaveNoFailureText) {
    const QString t = ohneGeheimnisse(
        QStringLiteral("bad mongodb://u:x@h:1/d?tls=true near Kv-Geheim:1 and Kv-Geheim%3A1"),
        {QStringLiteral("Kv-Geheim:1")});
    EXPECT_FALSE(t.contains(QStringLiteral("Kv-Geheim")));
    EXPECT_FALSE(t.contains(QStringLiteral("mongodb://")));
}

TEST(Kontobefehle, CommandDocumentsAsTheServerReceivesThem) {
    ConfigProxyServer k = ConfigProxyServer::create();
    k.dbUserName = QStringLiteral("wagen1");
    k.dbPasswort = QStringLiteral("pw");
    EXPECT_EQ(kontobefehle::createUser(k).dump(),
              R"({"createUser":"wagen1","pwd":"pw","roles":[)"
              R"({"role":"dbAdmin","db":"wagen1"},{"role":"userAdmin","db":"wagen1"},)"
              R"({"role":"readWrite","db":"wagen1"},)"
              R"({"role":"changeOwnPasswordCustomDataRole","db":"admin"},)"
              R"({"role":"selfDeleteRole","db":"admin"}]})");
    EXPECT_EQ(kontobefehle::updateUser(QStringLiteral("wagen1"), QStringLiteral("neu")).dump(),
              R"({"updateUser":"wagen1","pwd":"neu"})");
    EXPECT_EQ(kontobefehle::dropDatabase().dump(), R"({"dropDatabase":1})");
    EXPECT_EQ(kontobefehle::dropUser(QStringLiteral("wagen1")).dump(), R"({"dropUser":"wagen1"})");
    // The same order survives the way into BSON.
    const mongo::Bson b = mongo::alsBson(kontobefehle::createUser(k));
    ASSERT_TRUE(b);
    EXPECT_EQ(mongo::alsJson(*b.get())->dump(), kontobefehle::createUser(k).dump());
}

TEST(BsonJson, IntegersStayIntegersAndRealsStayReals) {
    const Json j = Json::parse(R"({"id":1,"a":15.0,"b":14,"c":0.1,"d":[1,2.5],"e":{"f":null}})");
    const mongo::Bson b = mongo::alsBson(j);
    ASSERT_TRUE(b);
    const auto zurueck = mongo::alsJson(*b.get());
    ASSERT_TRUE(zurueck);
    EXPECT_EQ(zurueck->dump(), j.dump());
    EXPECT_TRUE((*zurueck)["a"].is_number_float());
    EXPECT_TRUE((*zurueck)["b"].is_number_integer());
}

TEST(BsonJson, DeeplyNestedDocumentIsRefused) {
    std::string tief = R"({"id":1,"x":)";
    for (int i = 0; i < 80; ++i) {
        tief += R"({"a":)";
    }
    tief += "1" + std::string(80, '}') + "}";
    const mongo::Bson b(bson_new_from_json(reinterpret_cast<const uint8_t*>(tief.data()),
                                           ssize_t(tief.size()), nullptr));
    ASSERT_TRUE(b);
    EXPECT_FALSE(mongo::alsJson(*b.get()));
}

// ---------------------------------------------------------------------------
// Against FerretDB.

class Server : public KelvaroTest, protected FerretJeSuite {
  protected:
    static void SetUpTestSuite() {
        app();
        starteFerret();
    }
    static void TearDownTestSuite() { beendeFerret(); }

    void SetUp() override {
        KelvaroTest::SetUp();
        ASSERT_NE(ferret, nullptr) << startFehler;
        zugang = installiereMongoZugang({ferret->caDatei()});
    }

    // A fresh installation account, made by the administrator (FerretDB does
    // not take the roles of the application's own create command).
    ConfigProxyServer neuesKonto(QString passwort = {}) {
        static int nummer = 0;
        ++nummer;
        const QString name = QStringLiteral("wagen%1").arg(nummer);
        if (passwort.isEmpty()) {
            passwort = QStringLiteral("Kv-Geheim-%1").arg(nummer);
        }
        return ferret->legeKontoAn(name, passwort);
    }

    std::unique_ptr<MongoVerbindung> oeffne(const ConfigProxyServer& k) {
        MongoOeffnung o =
            warte(zugang->openDB(k.dbAdresse, k.dbPort, k.dbUserName, k.dbPasswort, k.dbUserName));
        EXPECT_TRUE(o.fehler.isEmpty()) << o.fehler.toStdString();
        return std::move(o.verbindung);
    }

    // The charge limit in the server's "config" document; none without one.
    std::optional<int> ladebegrenzungAufDemServer(const ConfigProxyServer& k) {
        auto v = oeffne(k);
        if (!v) {
            return std::nullopt;
        }
        const std::optional<Json> dokument = warte(v->loadData(QStringLiteral("config")));
        v->close();
        if (!dokument) {
            return std::nullopt;
        }
        return Config::fromJson(*dokument).ladebegrenzung;
    }

    // The collections of a database, read with the administrator straight through the driver.
    std::set<std::string> sammlungenVon(const QString& datenbank) {
        const mongo::Uri uri(mongoc_uri_new(
            mongodbString(QStringLiteral("127.0.0.1"), ferret->port(), FerretServer::adminName(),
                          FerretServer::adminPasswort(), QStringLiteral("admin"))
                .toUtf8()
                .constData()));
        mongoc_uri_set_option_as_utf8(uri.get(), MONGOC_URI_TLSCAFILE,
                                      ferret->caDatei().toUtf8().constData());
        mongo::Client client(mongoc_client_new_from_uri(uri.get()));
        mongo::Datenbank db(mongoc_client_get_database(client.get(), datenbank.toUtf8()));
        std::set<std::string> namen;
        if (char** liste =
                mongoc_database_get_collection_names_with_opts(db.get(), nullptr, nullptr)) {
            for (char** n = liste; *n != nullptr; ++n) {
                namen.insert(*n);
            }
            bson_strfreev(liste);
        }
        return namen;
    }

    static void warteAufHintergrund() {
        QElapsedTimer t;
        t.start();
        while (laufendeHintergrundAufgaben() > 0 && t.elapsed() < 20000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QThread::msleep(2);
        }
    }

    static QString neuesteLogzeile() {
        warteAufHintergrund();
        const QStringList& z = globals::logging->verbindungen;
        return z.isEmpty() ? QString() : z.first().section(QLatin1Char(' '), 2);
    }

    // A second installation in the same process: its own documents directory
    // and registry, the same clock.
    void wechsleZu(const QString& dokumente) {
        warteAufHintergrund();
        globals::reset();
        globals::appDocumentsPath = dokumente;
        setzeUhr(uhr_);
        zugang = installiereMongoZugang({ferret->caDatei()});
    }

    std::shared_ptr<MongoZugang> zugang;
};

TEST_F(Server, SaveInsertsThenReplacesTheOneDocument) {
    const ConfigProxyServer k = neuesKonto();
    auto v = oeffne(k);
    ASSERT_TRUE(v);
    EXPECT_FALSE(warte(v->loadData(QStringLiteral("config"))));
    Config c = Config::create();
    warte(v->saveData(QStringLiteral("config"), c.toJson()));
    c.ladebegrenzung = 70;
    c.durchschnittsVerbrauch = 15.0;
    warte(v->saveData(QStringLiteral("config"), c.toJson()));
    const std::optional<Json> zurueck = warte(v->loadData(QStringLiteral("config")));
    v->close();
    ASSERT_TRUE(zurueck);
    EXPECT_EQ(zurueck->dump(), c.toJson().dump());  // no "_id", reals and key order kept
    EXPECT_EQ(Config::fromJson(*zurueck), c);
    warteAufHintergrund();
    EXPECT_TRUE(globals::logging->verbindungen.isEmpty());  // an empty collection logs nothing
}

TEST_F(Server, CreateCollectionsMakesTwelveAndMayRunTwice) {
    const ConfigProxyServer k = neuesKonto();
    EXPECT_EQ(warte(zugang->createCollections(k)), QStringLiteral("ok"));
    EXPECT_EQ(warte(zugang->createCollections(k)), QStringLiteral("ok"));
    EXPECT_EQ(
        sammlungenVon(k.dbUserName),
        (std::set<std::string>{"config", "ladeKlimaKonfig", "daciaAnmeldedaten", "batteryStatus",
                               "cockpit", "location", "hvacStatus", "arbeitsdaten", "proxydaten",
                               "logging", "extern", "statistik"}));
}

TEST_F(Server, FailedOpensYieldTheirTextAndLogIt) {
    const ConfigProxyServer gut = neuesKonto();
    struct Fall {
        const char* name;
        ConfigProxyServer konto;
        bool fremdeCa;
        QString erwartet;  // the whole text, or a part of the driver's own
        bool ganz;
    };
    ConfigProxyServer falsch = gut, tot = gut, unbekannt = gut, boese = gut;
    falsch.dbPasswort = QStringLiteral("Kv-Geheim-falsch");
    tot.dbPort = QString::number(ferret->port().toInt() == 1 ? 2 : 1);
    unbekannt.dbAdresse = QStringLiteral("kelvaro-test.invalid");
    boese.dbAdresse = QStringLiteral("127.0.0.1/?tls=false&x=");
    const Fall faelle[] = {
        {"wrong password", falsch, false, QStringLiteral("Authentication failed."), true},
        {"closed port", tot, false, QStringLiteral("Proxy error: Connection refused"), true},
        {"unknown host", unbekannt, false, QStringLiteral("Proxy error: Failed host lookup"), true},
        {"untrusted certificate", gut, true, QStringLiteral("certificate verify failed"), false},
        {"address with options", boese, false, QStringLiteral("Invalid server address"), true},
    };
    for (const Fall& f : faelle) {
        MongoZugang z(MongoEinstellungen{f.fremdeCa ? ferret->fremdeCaDatei() : ferret->caDatei()});
        const QString text = warte(z.testeZugang(f.konto));
        if (f.ganz) {
            EXPECT_EQ(text, f.erwartet) << f.name;
        } else {
            EXPECT_TRUE(text.contains(f.erwartet)) << f.name << ": " << text.toStdString();
        }
        EXPECT_EQ(neuesteLogzeile(), text) << f.name;
    }
    EXPECT_EQ(warte(zugang->testeZugang(gut)), QString());
}

TEST_F(Server, PasswordWithColonAtAndSlashLogsIn) {
    const ConfigProxyServer k = neuesKonto(QStringLiteral("Kv-Geheim:@/%?#x"));
    EXPECT_EQ(warte(zugang->testeZugang(k)), QString());
}

TEST_F(Server, ChangedPasswordIsTheOnlyOneThatWorks) {
    ConfigProxyServer k = neuesKonto();
    const QString neu = QStringLiteral("Kv-Geheim-neu:@/");
    EXPECT_EQ(warte(zugang->changeMongoUserPw(k, neu)), QStringLiteral("ok"));
    EXPECT_EQ(warte(zugang->testeZugang(k)), QStringLiteral("Authentication failed."));
    k.dbPasswort = neu;
    EXPECT_EQ(warte(zugang->testeZugang(k)), QString());
}

TEST_F(Server, DeletedAccountLosesItsDatabaseAndCanBeMadeAgain) {
    const ConfigProxyServer k = neuesKonto();
    ASSERT_EQ(warte(zugang->createCollections(k)), QStringLiteral("ok"));
    EXPECT_EQ(warte(zugang->deleteMongoUser(k)), QStringLiteral("ok"));
    EXPECT_TRUE(sammlungenVon(k.dbUserName).empty());
    EXPECT_EQ(warte(zugang->testeZugang(k)), QStringLiteral("Authentication failed."));
    ferret->legeKontoAn(k.dbUserName, k.dbPasswort);
    EXPECT_EQ(warte(zugang->createCollections(k)), QStringLiteral("ok"));
    EXPECT_EQ(warte(zugang->testeZugang(k)), QString());
}

// FerretDB has no custom roles: its refusal is what a user of such a server sees.
TEST_F(Server, CreatingAnAccountWithRolesYieldsTheServersRefusal) {
    ConfigProxyServer k =
        ferret->konto(QStringLiteral("ohnerollen"), QStringLiteral("Kv-Geheim-r"));
    const QString text = warte(zugang->createMongoUserMitDb(k));
    EXPECT_TRUE(text.startsWith(QStringLiteral("createUser: support for field \"roles\"")))
        << text.toStdString();
    EXPECT_TRUE(text.endsWith(QStringLiteral("is not implemented yet"))) << text.toStdString();
    EXPECT_TRUE(sammlungenVon(k.dbUserName).empty());
    k.userCreateUserPasswort = QStringLiteral("Kv-Geheim-falsch");
    EXPECT_EQ(warte(zugang->createMongoUserMitDb(k)), QStringLiteral("Authentication failed."));
}

TEST_F(Server, UnreadableServerDocumentFallsBackToTheLocalCopy) {
    const ConfigProxyServer k = neuesKonto();
    globals::configProxyServer.set(k);
    globals::config->ladebegrenzung = 66;
    warte(speicherDaten(Schluessel::config));
    std::string tief = R"({"id":1,"x":)";
    for (int i = 0; i < 80; ++i) {
        tief += R"({"a":)";
    }
    tief += "1" + std::string(80, '}') + "}";
    auto v = oeffne(k);
    warte(v->saveData(QStringLiteral("config"), Json::parse(tief)));
    v->close();
    globals::config.set(Config::create());
    warte(ladeDaten(Schluessel::config));
    EXPECT_EQ(globals::config->ladebegrenzung, 66);
    EXPECT_EQ(neuesteLogzeile(),
              QStringLiteral("Error load Collection config, unreadable document"));
}

TEST_F(Server, ServerLogMergesIntoTheLocalLogOnce) {
    const ConfigProxyServer k = neuesKonto();
    globals::configProxyServer.set(k);
    auto v = oeffne(k);
    Logging server;
    server.verbindungen = {QStringLiteral("S3"), QStringLiteral("S2"), QStringLiteral("S1")};
    warte(v->saveData(QStringLiteral("logging"), server.toJson()));
    globals::logging->verbindungen = {QStringLiteral("L2"), QStringLiteral("L1")};
    warte(speicherDaten(Schluessel::logging));
    globals::lokaleDaten->letzterLogeintrag = QStringLiteral("S2");
    DBservice::schreibe(sammlungen::LokaleDatenDB, *globals::lokaleDaten);

    warte(ladeDaten(Schluessel::logging));
    const QStringList erwartet{QStringLiteral("S3"), QStringLiteral("L2"), QStringLiteral("L1")};
    EXPECT_EQ(globals::logging->verbindungen, erwartet);
    EXPECT_EQ(globals::lokaleDaten->letzterLogeintrag, QStringLiteral("S3"));
    warte(ladeDaten(Schluessel::logging));
    EXPECT_EQ(globals::logging->verbindungen, erwartet);

    globals::configProxyServer->deleteServerLog = true;
    warte(ladeDaten(Schluessel::logging));
    EXPECT_EQ(globals::logging->verbindungen, erwartet);
    const std::optional<Json> leer = warte(v->loadData(QStringLiteral("logging")));
    v->close();
    ASSERT_TRUE(leer);
    EXPECT_TRUE(Logging::fromJson(*leer).verbindungen.isEmpty());
}

TEST_F(Server, TwoInstallationsShareOneAccount) {
    ConfigProxyServer k = neuesKonto();
    ASSERT_EQ(warte(zugang->createCollections(k)), QStringLiteral("ok"));
    const QString ersteDokumente = dir.path();
    QTemporaryDir zweiteDokumente;

    // The first installation keeps its records on the server.
    k.deleteServerLog = true;
    globals::configProxyServer.set(k);
    globals::config->ladebegrenzung = 70;
    globals::daciaAnmeldedaten->vin = QStringLiteral("VF1TESTVIN0000001");
    for (Schluessel s :
         {Schluessel::config, Schluessel::ladeKlimaKonfig, Schluessel::daciaAnmeldedaten,
          Schluessel::proxydaten, Schluessel::extern_}) {
        warte(speicherDaten(s));
    }
    Logging serverLog;
    serverLog.verbindungen = {QStringLiteral("10.03 11:59 von der ersten")};
    auto v = oeffne(k);
    warte(v->saveData(QStringLiteral("logging"), serverLog.toJson()));
    v->close();

    // The second one is given the account and pairs.
    wechsleZu(zweiteDokumente.path());
    ConfigProxyServer eingegeben = k;
    eingegeben.deleteServerLog = false;
    globals::configProxyServer.set(eingegeben);
    globals::logging->verbindungen = {QStringLiteral("10.03 11:00 eigene")};
    warte(speicherDaten(Schluessel::logging));
    warte(copyMongoLokal());
    EXPECT_EQ(globals::config->ladebegrenzung, 70);
    EXPECT_EQ(globals::daciaAnmeldedaten->vin, QStringLiteral("VF1TESTVIN0000001"));
    EXPECT_TRUE(globals::configProxyServer->proxyBenutzen);
    EXPECT_FALSE(globals::configProxyServer->deleteServerLog);
    EXPECT_EQ(globals::logging->verbindungen,
              (QStringList{QStringLiteral("10.03 11:59 von der ersten"),
                           QStringLiteral("10.03 11:00 eigene")}));
    EXPECT_EQ(DBservice::lies<Config>(sammlungen::ConfigDB).ladebegrenzung, 70);

    // The second one sets a charge programme; the first one loads it.
    globals::ladeKlimaKonfig->ladeProgrammArt = LadeProgrammArt::Beenden_am;
    globals::ladeKlimaKonfig->ladenDatumZeit = QDateTime(QDate(2026, 3, 11), QTime(7, 0));
    warte(speicherDaten(Schluessel::ladeKlimaKonfig));

    wechsleZu(ersteDokumente);
    warte(ladeDaten(Schluessel::proxydaten));
    ASSERT_TRUE(globals::configProxyServer->proxyBenutzen);
    warte(ladeDaten(Schluessel::ladeKlimaKonfig));
    EXPECT_EQ(globals::ladeKlimaKonfig->ladeProgrammArt, LadeProgrammArt::Beenden_am);
    EXPECT_EQ(globals::ladeKlimaKonfig->ladenDatumZeit, QDateTime(QDate(2026, 3, 11), QTime(7, 0)));
}

TEST_F(Server, PeerClientFindsTheDocumentShapes) {
    const ConfigProxyServer k = neuesKonto();
    globals::configProxyServer.set(k);
    Json erwartet = Json::object();
    for (Schluessel s :
         {Schluessel::config, Schluessel::ladeKlimaKonfig, Schluessel::daciaAnmeldedaten,
          Schluessel::proxydaten, Schluessel::extern_, Schluessel::batteryStatus,
          Schluessel::cockpit, Schluessel::location, Schluessel::hvacStatus}) {
        warte(speicherDaten(s));
        Json keys = Json::array();
        const Json dokument = zeile(s).alsJson();
        for (auto it = dokument.begin(); it != dokument.end(); ++it) {
            keys.push_back(it.key());
        }
        erwartet[text(s).toStdString()] = std::move(keys);
    }
    warte(speicherDaten(Schluessel::dropMongoLogging));
    erwartet["logging"] = Json::array({"id", "verbindungen"});

    const Json auftrag = {
        {"port", ferret->port().toStdString()}, {"ca", ferret->caDatei().toStdString()},
        {"user", k.dbUserName.toStdString()},   {"password", k.dbPasswort.toStdString()},
        {"db", k.dbUserName.toStdString()},     {"erwartet", erwartet}};
    QProcess peer;
    peer.start(QStringLiteral("python3"), {QStringLiteral(KELVARO_PEER_PYMONGO)});
    ASSERT_TRUE(peer.waitForStarted());
    peer.write(QByteArray::fromStdString(auftrag.dump()));
    peer.closeWriteChannel();
    ASSERT_TRUE(peer.waitForFinished(60000));
    EXPECT_EQ(peer.readAllStandardOutput().trimmed().toStdString(), "ok")
        << peer.readAllStandardError().right(2000).toStdString();
}

// The reads and saves of one session (a cycle, a screen action) share one
// login, also when two of them run at a time; the next session logs in
// afresh, so that a password changed meanwhile shows at once.
TEST_F(Server, OneLoginPerSessionAndAChangedPasswordShowsAtTheNext) {
    const ConfigProxyServer k = neuesKonto();
    globals::configProxyServer.set(k);
    const int vorher = zugang->anmeldungen();
    {
        const ServerSitzung sitzung;
        for (Schluessel s :
             {Schluessel::config, Schluessel::ladeKlimaKonfig, Schluessel::extern_}) {
            warte(speicherDaten(s));
            warte(ladeDaten(s));
        }
        QCoro::Task<> speichern = speicherDaten(Schluessel::config);
        QCoro::Task<> laden = ladeDaten(Schluessel::ladeKlimaKonfig);
        warte(std::move(speichern));
        warte(std::move(laden));
    }
    EXPECT_EQ(zugang->anmeldungen() - vorher, 1);
    {
        const ServerSitzung sitzung;
        warte(ladeDaten(Schluessel::config));
    }
    EXPECT_EQ(zugang->anmeldungen() - vorher, 2);

    ASSERT_EQ(warte(zugang->changeMongoUserPw(k, QStringLiteral("Kv-Geheim-neu"))), "ok");
    globals::config->ladebegrenzung = 55;
    {
        const ServerSitzung sitzung;
        warte(speicherDaten(Schluessel::config));
        EXPECT_TRUE(neuesteLogzeile().contains(QLatin1String("uthentication")))
            << neuesteLogzeile().toStdString();
        warte(ladeDaten(Schluessel::config));
    }
    EXPECT_EQ(zugang->anmeldungen() - vorher, 4)
        << "the failed login is not repeated in its session";
    EXPECT_EQ(globals::config->ladebegrenzung, 55) << "the local copy";
}

// A deployment of the user's own: a full connection string with the replica
// set's name, the auth source and the CA file reaches a server that answers
// as that set's primary, and reads and writes go through it. The server is
// reached directly: FerretDB names no address of its TLS listener among the
// set's hosts, so the driver could not discover the set from it. The
// string's own user name and password are not used; a string that switches
// a certificate check off, or names another set, gets nowhere.
TEST_F(Server, FullConnectionStringReachesAReplicaSet) {
    FerretServer satz(QStringLiteral("rs0"));
    ConfigProxyServer k =
        satz.legeKontoAn(QStringLiteral("satzwagen"), QStringLiteral("Kv-Geheim-satz"));
    k.dbAdresse = QStringLiteral("nicht.benutzt.invalid");
    const QString ziel = QStringLiteral(
                             "mongodb://jemand:Kv-Geheim-fremd@127.0.0.1:%1/"
                             "?replicaSet=%2&directConnection=true&authSource=admin"
                             "&tlsCAFile=%3")
                             .arg(satz.port());
    k.verbindungsString = ziel.arg(QStringLiteral("rs0"), satz.caDatei());
    EXPECT_EQ(warte(zugang->testeZugang(k)), QString());

    globals::configProxyServer.set(k);
    globals::config->ladebegrenzung = 65;
    warte(speicherDaten(Schluessel::config));
    globals::config.set(Config::create());
    warte(ladeDaten(Schluessel::config));
    EXPECT_EQ(globals::config->ladebegrenzung, 65);
    EXPECT_EQ(zeile(Schluessel::proxydaten).alsJson().value("verbindungsString", ""),
              ziel.arg(QStringLiteral("rs0"), satz.caDatei())
                  .remove(QStringLiteral("jemand:Kv-Geheim-fremd@"))
                  .toStdString())
        << "kept without the user and password";

    struct Fall {
        QString verbindungsString;
        QString fehler;  // empty: any failure
    };
    const QString unbrauchbar =
        QStringLiteral(
            "Proxy error: the server 127.0.0.1:%1 names a replica set member address that "
            "cannot be used")
            .arg(satz.port());
    const Fall faelle[] = {
        {ziel.arg(QStringLiteral("rs0"), satz.caDatei()) +
             QStringLiteral("&tlsAllowInvalidCertificates=true"),
         QStringLiteral("Invalid connection string: TLS checks cannot be switched off")},
        {ziel.arg(QStringLiteral("rs0"), satz.caDatei()) + QStringLiteral("&tlsInsecure=true"),
         QStringLiteral("Invalid connection string: TLS checks cannot be switched off")},
        {QStringLiteral("http://127.0.0.1/"), QStringLiteral("Invalid connection string")},
        {ziel.arg(QStringLiteral("rs9"), satz.caDatei()), {}},
        // Followed as a set, this server names itself "" as its only
        // member, an address the driver would crash on.
        {ziel.arg(QStringLiteral("rs0"), satz.caDatei()).remove("&directConnection=true"),
         unbrauchbar},
        {QStringLiteral("mongodb://127.0.0.1:%1,127.0.0.1:%2/?tlsCAFile=%3")
             .arg(satz.port(), QString::number(freierPort()), satz.caDatei()),
         unbrauchbar},
    };
    for (const Fall& f : faelle) {
        ConfigProxyServer falsch = k;
        falsch.verbindungsString = f.verbindungsString;
        const QString text = warte(zugang->testeZugang(falsch));
        if (f.fehler.isEmpty()) {
            EXPECT_FALSE(text.isEmpty());
        } else {
            EXPECT_EQ(text, f.fehler);
        }
    }
}

// Without a CA file of the installation's own, the server is trusted as the
// system trusts it: through the hashed CA folder, or through a CA file that
// the environment names.
TEST_F(Server, WithoutItsOwnCaFileTheSystemsTrustHolds) {
    const ConfigProxyServer k = neuesKonto();
    QTemporaryDir eigene, fremde;
    ASSERT_TRUE(QFile::copy(ferret->caDatei(), eigene.filePath(QStringLiteral("ca.pem"))));
    ASSERT_TRUE(QFile::copy(ferret->fremdeCaDatei(), fremde.filePath(QStringLiteral("ca.pem"))));
    for (const QTemporaryDir* d : {&eigene, &fremde}) {
        ASSERT_EQ(
            QProcess::execute(QStringLiteral("openssl"), {QStringLiteral("rehash"), d->path()}), 0);
    }
    struct Fall {
        const char* name;
        QString ordner, datei;
        bool vertraut;
    };
    const Fall faelle[] = {
        {"the folder holds its CA", eigene.path(), {}, true},
        {"the folder holds another CA", fremde.path(), {}, false},
        {"the environment names its CA file", fremde.path(), ferret->caDatei(), true},
    };
    MongoZugang system;
    for (const Fall& f : faelle) {
        qputenv("SSL_CERT_DIR", f.ordner.toLocal8Bit());
        if (f.datei.isEmpty()) {
            qunsetenv("SSL_CERT_FILE");
        } else {
            qputenv("SSL_CERT_FILE", f.datei.toLocal8Bit());
        }
        EXPECT_EQ(warte(system.testeZugang(k)).isEmpty(), f.vertraut) << f.name;
    }
    qunsetenv("SSL_CERT_DIR");
    qunsetenv("SSL_CERT_FILE");
}

// A server that freezes in the middle of a cycle is waited for once: the
// first step that finds it gone logs the failure, the cycle's further steps
// skip it and work on the local copies, and the next cycle tries again.
TEST_F(Server, ServerFrozenInACycleIsWaitedForOnce) {
    const ConfigProxyServer k = neuesKonto();
    globals::configProxyServer.set(k);
    globals::config->ladebegrenzung = 65;
    warte(speicherDaten(Schluessel::config));
    {
        const ServerSitzung sitzung;
        warte(ladeDaten(Schluessel::config));
        ferret->friere(true);
        globals::config->ladebegrenzung = 75;
        warte(speicherDaten(Schluessel::config));
        warteAufHintergrund();
        const QStringList nachDemErsten = globals::logging->verbindungen;
        for (Schluessel s :
             {Schluessel::config, Schluessel::ladeKlimaKonfig, Schluessel::extern_}) {
            warte(ladeDaten(s));
            warte(speicherDaten(s));
        }
        // Emptying the server's log writes the whole document, as a save of its own.
        warte(speicherDaten(Schluessel::dropMongoLogging));
        warteAufHintergrund();
        EXPECT_EQ(globals::logging->verbindungen, nachDemErsten) << "nothing waited for again";
        EXPECT_EQ(globals::config->ladebegrenzung, 75) << "the local copy";
        ferret->friere(false);
    }
    {
        const ServerSitzung sitzung;
        warte(speicherDaten(Schluessel::config));
    }
    EXPECT_EQ(ladebegrenzungAufDemServer(k), 75);
}

// A server that takes connections and answers nothing (a frozen process):
// an open gives up after its few seconds with the short text, and the
// server serves again once it goes on.
TEST_F(Server, FrozenServerEndsTheOpenWithATimeOut) {
    const ConfigProxyServer k = neuesKonto();
    ferret->friere(true);
    const QString text = warte(zugang->testeZugang(k));
    ferret->friere(false);
    EXPECT_EQ(text, "Proxy error: Time Out");
    EXPECT_EQ(warte(zugang->testeZugang(k)), QString());
}

// Runs last: the server goes away in the middle and comes back.
TEST_F(Server, StoppedServerLeavesTheDataLocalUntilItIsBack) {
    const ConfigProxyServer k = neuesKonto();
    globals::configProxyServer.set(k);
    globals::config->ladebegrenzung = 65;
    warte(speicherDaten(Schluessel::config));

    ferret->stoppe();
    globals::config->ladebegrenzung = 75;
    warte(speicherDaten(Schluessel::config));
    EXPECT_EQ(neuesteLogzeile(), "Proxy error: Connection refused");
    globals::config.set(Config::create());
    warte(ladeDaten(Schluessel::config));
    EXPECT_EQ(globals::config->ladebegrenzung, 75);

    ferret->starte();
    warte(speicherDaten(Schluessel::config));
    EXPECT_EQ(ladebegrenzungAufDemServer(k), 75);
}

}  // namespace
