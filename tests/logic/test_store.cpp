/*
 * Checks the local SQLite store and the load and save operations above it, first on the file
 * alone, then against a server kept in memory. A typical test changes a record in globals, saves
 * or loads it by key, and compares the result with the stored row or text. The records in globals
 * and the connection behind DBservice::openDB are shared by everything a test calls. Saving passes
 * from globals to the store, and to the server when its use is switched on; loading goes the other
 * way and may replace the instance in globals.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <QFileInfo>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "store/dbservice.h"
#include "store/ladedaten.h"
#include "store/serverspeicher.h"
#include "store/speicherdaten.h"
#include "testumgebung.h"

namespace {

class Store : public KelvaroTest {
  protected:
    // Rows of a collection, read with SQLite itself as a user would.
    int dokumente(const char* tabelle) {
        // The handle belongs to DBservice and is borrowed here, so it is not closed; the statement
        // is this function's own and must be finalized.
        sqlite3* db = DBservice::openDB();
        sqlite3_stmt* st = nullptr;
        // SQLite cannot bind a table name as a parameter, hence the concatenation; callers pass
        // fixed collection names.
        sqlite3_prepare_v2(db, (std::string("SELECT count(*) FROM ") + tabelle).c_str(), -1, &st,
                           nullptr);
        // count(*) without grouping yields one row even for an empty table, so a single step is
        // enough.
        sqlite3_step(st);
        const int n = sqlite3_column_int(st, 0);
        sqlite3_finalize(st);
        return n;
    }
};

// Nothing is written before these reads, so each value has to come from the record type's
// defaults. Note that fresh statistics already hold one entry in fahrtListe, not none.
TEST_F(Store, FreshStoreYieldsDefaults) {
    namespace d = sammlungen;
    EXPECT_EQ(DBservice::lies<Logging>(d::LoggingDB).verbindungen.size(), 0);
    EXPECT_EQ(DBservice::lies<Cockpit>(d::CockpitDB).totalMileage, 0);
    EXPECT_EQ(DBservice::lies<Extern>(d::ExternDB), (Extern{false, false}));
    EXPECT_EQ(DBservice::lies<Config>(d::ConfigDB), Config::create());
    EXPECT_EQ(DBservice::lies<Arbeitsdaten>(d::ArbeitsdatenDB).befehlLadenSart, 0);
    EXPECT_EQ(DBservice::lies<Statistik>(d::StatistikDB).fahrtListe.size(), 1u);
    EXPECT_EQ(DBservice::lies<DaciaAnmeldedaten>(d::DaciaAnmeldedatenDB).daciaName,
              "DaciaLoginName");
    EXPECT_EQ(DBservice::lies<HvacStatus>(d::HvacStatusDB).hvacStatus, "off");
}

TEST_F(Store, FileIsPrivateWalAndHoldsAllCollections) {
    // This first write creates the file, and in WAL mode its two side files as well, which exist
    // while the connection is open.
    DBservice::schreibe(sammlungen::ConfigDB, Config::create());
    const QString pfad = dir.filePath(QStringLiteral("kelvaro.sqlite"));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(pfad).constData(), &st), 0);
    // The mask drops the file type bits from st_mode; 0600 leaves reading and writing to the owner
    // alone.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // The side files carry or index the same data as the main file, so they need the same narrow
    // permissions.
    for (const char* endung : {"-wal", "-shm"}) {
        ASSERT_EQ(::stat(QFile::encodeName(pfad + QLatin1String(endung)).constData(), &st), 0)
            << endung;
        EXPECT_EQ(st.st_mode & 0777, 0600u) << endung;
    }

    sqlite3* h = DBservice::openDB();
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(h, "PRAGMA journal_mode", -1, &s, nullptr);
    sqlite3_step(s);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)), "wal");
    sqlite3_finalize(s);
    for (const Sammlung& t : sammlungen::alle) {
        // One row for ConfigDB, written above, and none elsewhere. The conversion to std::string
        // makes this a comparison of contents, not of pointers.
        EXPECT_EQ(dokumente(t.name), t.name == std::string("ConfigDB") ? 1 : 0) << t.name;
        const std::string spalte = std::string("SELECT id, ") + t.spalte + " FROM " + t.name;
        // SQLite resolves table and column names while preparing, so success here proves that both
        // exist without running the statement.
        EXPECT_EQ(sqlite3_prepare_v2(h, spalte.c_str(), -1, &s, nullptr), SQLITE_OK) << spalte;
        sqlite3_finalize(s);
    }
}

TEST_F(Store, OpensOncePerProcessAndKeepsOneDocument) {
    // The counter runs on for the whole process, so the test compares with its value at the start:
    // 50 calls may add just 1.
    const int vorher = DBservice::oeffnungen();
    for (int i = 0; i < 50; ++i) {
        DBservice::openDB();
    }
    EXPECT_EQ(DBservice::oeffnungen(), vorher + 1);

    Config c = Config::create();
    DBservice::schreibe(sammlungen::ConfigDB, c);
    c.ladebegrenzung = 95;
    DBservice::schreibe(sammlungen::ConfigDB, c);
    // The second write replaces the first: still one row, now with the limit 95, and its text is
    // exactly the record's JSON dump.
    EXPECT_EQ(dokumente("ConfigDB"), 1);
    EXPECT_EQ(DBservice::lies<Config>(sammlungen::ConfigDB).ladebegrenzung, 95);
    EXPECT_EQ(*DBservice::leseText(sammlungen::ConfigDB), c.toJson().dump());
}

TEST_F(Store, LoadedRecordEqualsReaderOfItsJson) {
    Extern e{true, false};
    DBservice::schreibe(sammlungen::ExternDB, e);
    // The stored form never carries a pending request.
    EXPECT_EQ(DBservice::lies<Extern>(sammlungen::ExternDB), Extern::fromJson(e.toJson()));
    EXPECT_FALSE(DBservice::lies<Extern>(sammlungen::ExternDB).ladenStart);
}

// The text goes in raw, past the record's own writer. It is valid JSON, yet the load ends with the
// default "off" instead of the stored "on", and no exception leaves ladeAutodaten.
TEST_F(Store, UnreadableClimateDocumentDoesNotStopLoading) {
    DBservice::schreibeText(sammlungen::HvacStatusDB, R"({"id":1,"hvacStatus":"on"})");
    warte(ladeAutodaten());
    EXPECT_EQ(globals::autoInfos->hvacStatus.hvacStatus, "off");
}

// A documents path that cannot be a folder (a file, say): the program runs
// on, keeps its changes for the run, and the user is told.
TEST_F(Store, StoreThatCannotBeMadeRunsInMemoryAndSaysSo) {
    std::vector<std::pair<Ereignis, QString>> gemeldet;
    setzeEreignisempfaenger([&](Ereignis e, const QString& t) { gemeldet.emplace_back(e, t); });
    // Folders cannot be created below /proc, not even by root, so making the store fails whatever
    // user runs the test.
    const QString ordner = QStringLiteral("/proc/kelvaro-gibt-es-nicht");
    globals::appDocumentsPath = ordner;
    globals::config->zyklus = 4;
    EXPECT_NO_THROW(warte(speicherDaten(QStringLiteral("config"))));
    // Changed in globals but not saved: the load must bring back the 4 of the save before, which
    // shows that the replacement store really keeps data during the run.
    globals::config->zyklus = 9;
    warte(ladeDaten(QStringLiteral("config")));
    EXPECT_EQ(globals::config->zyklus, 4);
    EXPECT_TRUE(DBservice::nurLesbar());
    const auto stoerung = DBservice::stoerung();
    ASSERT_TRUE(stoerung.has_value());
    EXPECT_EQ(stoerung->art, Ereignis::speicherNurLesbar);
    EXPECT_EQ(stoerung->text, ordner);
    // Both the save and the load needed the store, but the user gets a single event carrying the
    // folder.
    EXPECT_EQ(gemeldet,
              (std::vector<std::pair<Ereignis, QString>>{{Ereignis::speicherNurLesbar, ordner}}))
        << "told once";
    // What lived in memory ends with the connection, and closing has to report that loss.
    EXPECT_EQ(DBservice::schliessen(), Schlussstand::verloren);
}

// Statements the store runs, by their first words, as SQLite sees them.
struct Anweisungen {
    std::map<std::string, int> zahl;

    // SQLite calls back when a statement starts to run, with this object as context and the SQL
    // text in x. The registered address must stay valid, so the object must neither move nor
    // outlive the connection it traces.
    explicit Anweisungen(sqlite3* db) {
        sqlite3_trace_v2(
            db, SQLITE_TRACE_STMT,
            [](unsigned, void* k, void*, void* x) {
                const std::string sql(static_cast<const char*>(x));
                // Cuts off the condition, so "SELECT a FROM T WHERE id = 1" counts as "SELECT a
                // FROM T". Without a WHERE, find returns npos and substr keeps the whole text.
                ++static_cast<Anweisungen*>(k)->zahl[sql.substr(0, sql.find(" WHERE"))];
                return 0;
            },
            this);
    }
    // An empty mask with a null callback ends the tracing, before SQLite could call into a
    // destroyed object.
    ~Anweisungen() { sqlite3_trace_v2(DBservice::openDB(), 0, nullptr, nullptr); }
    // Sums every text that begins with the given words, so callers need not know the full
    // statement; rfind from position 0 is a pure prefix test.
    int operator[](const std::string& anfang) {
        int n = 0;
        for (const auto& [sql, z] : zahl) {
            n += sql.rfind(anfang, 0) == 0 ? z : 0;
        }
        return n;
    }
};

TEST_F(Store, UnchangedDocumentIsNotReadAgainAndEachLoadIsANewObject) {
    globals::config->zyklus = 7;
    warte(speicherDaten(QStringLiteral("config")));
    // Created after the save, so that just the loads below are counted.
    Anweisungen a(DBservice::openDB());
    warte(ladeDaten(QStringLiteral("config")));
    const auto erste = globals::config.get();
    warte(ladeDaten(QStringLiteral("config")));
    EXPECT_NE(globals::config.get(), erste) << "a load still replaces the instance";
    EXPECT_EQ(*globals::config, *erste);
    EXPECT_EQ(globals::config->zyklus, 7);
    // Two loads and no SELECT: the document came from what the store already held, though each
    // load built a new object.
    EXPECT_EQ(a["SELECT jsonConfig"], 0);

    // A change by another connection is read again.
    sqlite3* fremd = nullptr;
    // A second connection to the same file stands for another program; its write does not pass
    // through DBservice, which has to notice the change by itself.
    sqlite3_open(QFile::encodeName(DBservice::dateiPfad()).constData(), &fremd);
    Config anders = Config::create();
    anders.zyklus = 11;
    sqlite3_exec(fremd,
                 ("UPDATE ConfigDB SET jsonConfig = '" + anders.toJson().dump() + "'").c_str(),
                 nullptr, nullptr, nullptr);
    sqlite3_close(fremd);
    warte(ladeDaten(QStringLiteral("config")));
    EXPECT_EQ(globals::config->zyklus, 11);
    // The foreign change costs exactly one read.
    EXPECT_EQ(a["SELECT jsonConfig"], 1);
}

TEST_F(Store, SameTextWritesNothingButWorkingDataAlwaysWrites) {
    Anweisungen a(DBservice::openDB());
    warte(speicherDaten(QStringLiteral("config")));
    warte(speicherDaten(QStringLiteral("config")));
    // The first save finds an empty store and writes; the second has the same text and is skipped.
    // Only the changed zyklus below brings the count to 2.
    EXPECT_EQ(a["INSERT OR REPLACE INTO ConfigDB"], 1);
    globals::config->zyklus = 4;
    warte(speicherDaten(QStringLiteral("config")));
    EXPECT_EQ(a["INSERT OR REPLACE INTO ConfigDB"], 2);

    // Twice within the same millisecond: the same text, written both times.
    warte(speicherDaten(QStringLiteral("arbeitsdaten")));
    warte(speicherDaten(QStringLiteral("arbeitsdaten")));
    EXPECT_EQ(a["INSERT OR REPLACE INTO ArbeitsdatenDB"], 2);
}

TEST_F(Store, LogIsStoredAsItsOwnJsonAcrossEntriesCutsAndClears) {
    Logging l;
    // Saves the log in its present state, then demands that the stored text equal a complete dump
    // and read back to the same record. Called after each change, it covers every transition from
    // one stored text to the next.
    const auto pruefe = [&](const char* wann) {
        DBservice::schreibe(sammlungen::LoggingDB, l);
        EXPECT_EQ(*DBservice::leseText(sammlungen::LoggingDB), l.toJson().dump()) << wann;
        EXPECT_EQ(DBservice::lies<Logging>(sammlungen::LoggingDB), Logging::fromJson(l.toJson()))
            << wann;
    };
    pruefe("leer");
    // Characters that JSON must escape (quote, backslash, line break, tab, a control character)
    // and multi-byte UTF-8, each added at the front of the log.
    for (const char* z :
         {"a \"b\" \\ c", "Zeile\nmit Umbruch\t", "\xc3\x9cmlaut \xe2\x82\xac \x01"}) {
        l.verbindungen.prepend(QString::fromUtf8(z));
        pruefe(z);
    }
    // Both ends change between two saves: two new lines at the front, and a cut at the back.
    l.verbindungen.prepend(QStringLiteral("zwei"));
    l.verbindungen.prepend(QStringLiteral("auf einmal"));
    l.deleteLastelement(3);
    pruefe("vorne zwei, hinten gekappt");
    // The list is replaced as a whole, so nothing of the text stored before fits any more.
    l.verbindungen = QStringList{QStringLiteral("10.03 12:00 Log gel\u00f6scht")};
    pruefe("geleert");
}

// Counts every server connection that the key operations open.
class ZaehlenderServer : public ServerZugang {
  public:
    // Holds a reference to the server, which must therefore outlive its connections; documents and
    // counters live there and survive each close.
    struct Verbindung : ServerVerbindung {
        ZaehlenderServer& s;
        explicit Verbindung(ZaehlenderServer& server) : s(server) {}
        QCoro::Task<std::optional<Json>> loadData(QString sammlung) override {
            s.gelesen << sammlung;
            const auto it = s.dokumente.find(sammlung);
            // A collection without a document gives nullopt, not an error; the caller then falls
            // back on its local copy.
            co_return it == s.dokumente.end() ? std::nullopt : std::optional<Json>(it->second);
        }
        QCoro::Task<> saveData(QString sammlung, Json dokument) override {
            s.geschrieben << sammlung;
            s.dokumente[sammlung] = std::move(dokument);
            co_return;
        }
        void close() override { ++s.geschlossen; }
    };

    QCoro::Task<ServerOeffnung> openUserDB(ConfigProxyServer) override {
        // Counted before the reachability check, so failed attempts count too. An unreachable
        // server answers with a null connection and a message, not with an exception.
        ++geoeffnet;
        if (!erreichbar) {
            co_return ServerOeffnung{nullptr, QStringLiteral("Proxy error: Time Out")};
        }
        co_return ServerOeffnung{std::make_unique<Verbindung>(*this), QString()};
    }

    int geoeffnet = 0;
    int geschlossen = 0;
    bool erreichbar = true;
    QStringList gelesen, geschrieben;
    std::map<QString, Json> dokumente;
};

const QStringList alleSchluessel = {
    "config",  "ladeKlimaKonfig", "daciaAnmeldedaten", "arbeitsdaten", "proxydaten",
    "extern",  "logging",         "statistik",         "lokaleDaten",  "batteryStatus",
    "cockpit", "location",        "hvacStatus"};

TEST_F(Store, ServerUseOffNeverConnectsAndUsesTheKeyTable) {
    auto server = std::make_shared<ZaehlenderServer>();
    globals::setzeServerZugang(server);
    globals::config->zyklus = 7;
    globals::ladeKlimaKonfig->letzterBatteriewert = 33;
    globals::autoInfos->cockpit.totalMileage = 4711;
    globals::lokaleDaten->letzterLogeintrag = QStringLiteral("x");
    for (const QString& key : alleSchluessel) {
        warte(speicherDaten(key));
    }
    // An unknown key must pass without an exception and without a connection.
    warte(speicherDaten(QStringLiteral("unbekannt")));
    EXPECT_EQ(server->geoeffnet, 0);
    EXPECT_FALSE(DBservice::leseText(sammlungen::LokaleDatenDB).has_value())
        << "no save key lokaleDaten";
    // The vehicle records are stored in their own collections; the mileage comes back below
    // although this aggregate collection stays empty.
    EXPECT_FALSE(DBservice::leseText(sammlungen::AutoInfosDB).has_value());

    const auto alteKonfig = globals::config.get();
    // Drops the records in memory as a restart would, so the values checked below must come from
    // the file. The path, clock and server access have to be set again before the first load.
    globals::reset();
    globals::appDocumentsPath = dir.path();
    setzeUhr(uhr_);
    globals::setzeServerZugang(server);
    for (const QString& key : alleSchluessel) {
        warte(ladeDaten(key));
    }
    warte(ladeDaten(QStringLiteral("unbekannt")));
    EXPECT_EQ(server->geoeffnet, 0);
    EXPECT_EQ(globals::config->zyklus, 7);
    EXPECT_NE(globals::config.get(), alteKonfig) << "a load replaces the instance";
    EXPECT_EQ(globals::ladeKlimaKonfig->letzterBatteriewert, 33);
    EXPECT_EQ(globals::autoInfos->cockpit.totalMileage, 4711);
}

TEST_F(Store, SavingWorkingDataStampsIt) {
    // An old stamp and a clock moved on by 42 seconds: the stamp can equal jetzt() only if the
    // save itself sets it, in the record and in the stored copy.
    globals::arbeitsdaten->letztesSpeichern = start().addDays(-2);
    uhr().vorstellen(42);
    warte(speicherDaten(QStringLiteral("arbeitsdaten")));
    EXPECT_EQ(globals::arbeitsdaten->letztesSpeichern, jetzt());
    EXPECT_EQ(DBservice::lies<Arbeitsdaten>(sammlungen::ArbeitsdatenDB).letztesSpeichern, jetzt());
}

TEST_F(Store, VehicleLoadReplacesMemberOfTheSameAggregate) {
    // Unlike the configuration, whose instance a load replaces, the vehicle aggregate stays the
    // same object and just its member is exchanged.
    const auto aggregat = globals::autoInfos.get();
    DBservice::schreibe(sammlungen::BatteryStatusDB, BatteryStatus{start(), 61, 100, 1, 1.0, 80});
    warte(ladeAutodaten());
    EXPECT_EQ(globals::autoInfos.get(), aggregat);
    EXPECT_EQ(globals::autoInfos->batteryStatus.batteryLevel, 61);
}

TEST_F(Store, ServerUseReadsWritesAndMergesTheLog) {
    auto server = std::make_shared<ZaehlenderServer>();
    globals::setzeServerZugang(server);
    globals::configProxyServer->proxyBenutzen = true;

    // Written to the server first for keys with server write only.
    warte(speicherDaten(QStringLiteral("config")));
    warte(speicherDaten(QStringLiteral("statistik")));
    warte(speicherDaten(QStringLiteral("unbekannt")));
    // Each of the three saves opens and closes a connection, but only config is written to the
    // server.
    EXPECT_EQ(server->geschrieben, QStringList{"config"});
    EXPECT_EQ(server->geoeffnet, 3);
    EXPECT_EQ(server->geschlossen, 3);

    // Server documents win and are mirrored locally; private keys stay local.
    Config s = Config::create();
    s.zyklus = 3;
    // This length takes effect in the log merge further down.
    s.loglaenge = 20;
    server->dokumente["config"] = s.toJson();
    DaciaAnmeldedaten d = DaciaAnmeldedaten::create();
    d.daciaName = QStringLiteral("server@x.de");
    server->dokumente["daciaAnmeldedaten"] = d.toJson();
    warte(ladeDaten(QStringLiteral("config")));
    warte(ladeDaten(QStringLiteral("daciaAnmeldedaten")));
    warte(ladeDaten(QStringLiteral("statistik")));  // nothing on the server: the local copy
    EXPECT_EQ(globals::config->zyklus, 3);
    EXPECT_EQ(DBservice::lies<Config>(sammlungen::ConfigDB).zyklus, 3);
    // The server's credentials document is ignored: the local default name stays.
    EXPECT_EQ(globals::daciaAnmeldedaten->daciaName, "DaciaLoginName");
    EXPECT_EQ(DBservice::lies<LokaleDaten>(sammlungen::LokaleDatenDB).letzteProxyAbfrage, jetzt());

    // Log merge: new server lines go to the front, once.
    globals::logging->verbindungen.clear();
    for (int i = 0; i < 30; ++i) {
        globals::logging->verbindungen << QStringLiteral("lokal %1").arg(i);
    }
    DBservice::schreibe(sammlungen::LoggingDB, *globals::logging);
    server->dokumente["logging"] = Logging{{"server B", "server A"}}.toJson();
    warte(ladeDaten(QStringLiteral("logging")));
    // Two server lines and 30 local ones make 32; the limit of 20 keeps the two and "lokal 0" to
    // "lokal 17".
    EXPECT_EQ(globals::logging->verbindungen.size(), 20);
    EXPECT_EQ(globals::logging->verbindungen.mid(0, 3),
              (QStringList{"server B", "server A", "lokal 0"}));
    // The newest server line taken over is remembered as a mark. The next load finds "server B"
    // still in front and adds nothing; later only "server C", which stands before the mark, is
    // new.
    EXPECT_EQ(globals::lokaleDaten->letzterLogeintrag, "server B");
    warte(ladeDaten(QStringLiteral("logging")));
    EXPECT_EQ(globals::logging->verbindungen.mid(0, 3),
              (QStringList{"server B", "server A", "lokal 0"}));
    server->dokumente["logging"] = Logging{{"server C", "server B", "server A"}}.toJson();
    warte(ladeDaten(QStringLiteral("logging")));
    EXPECT_EQ(globals::logging->verbindungen.mid(0, 2), (QStringList{"server C", "server B"}));

    // Unreachable server: loads and saves work on the local copies.
    server->erreichbar = false;
    // The server's document still says 3, so reading 9 back proves that both the save and the load
    // used the local copy.
    globals::config->zyklus = 9;
    warte(speicherDaten(QStringLiteral("config")));
    warte(ladeDaten(QStringLiteral("config")));
    EXPECT_EQ(globals::config->zyklus, 9);
}

}  // namespace
