#include "store/dbservice.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QDir>
#include <map>

#include "core/laufzeit.h"
#include "state/globals.h"

// The open store of the process, held in the process runtime.
struct Speicher {
    sqlite3* db = nullptr;
    QString pfad;
    int oeffnungen = 0;
    // Prepared once per statement text and reused; the cycle reads and writes
    // the same few documents every minute.
    std::map<std::string, sqlite3_stmt*> anweisungen;

    ~Speicher() { schliessen(); }
    void schliessen() {
        for (auto& [sql, st] : anweisungen) {
            sqlite3_finalize(st);
        }
        anweisungen.clear();
        if (db != nullptr) {
            sqlite3_close_v2(db);
            db = nullptr;
            pfad.clear();
        }
    }
};

namespace {

Speicher& speicher() {
    auto& s = laufzeit().speicher;
    if (!s) {
        s = std::make_shared<Speicher>();
    }
    return *s;
}

[[noreturn]] void fehler(sqlite3* db, const char* was) {
    throw SpeicherFehler(std::string(was) + ": " + (db ? sqlite3_errmsg(db) : "kein Speicher"));
}

void ausfuehren(sqlite3* db, const std::string& sql) {
    char* meldung = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &meldung) != SQLITE_OK) {
        const std::string text = meldung ? meldung : "?";
        sqlite3_free(meldung);
        throw SpeicherFehler(sql + ": " + text);
    }
}

// Creates the file (and its journal files) with owner-only access, and
// tightens an older file that was more open.
void nurFuerBesitzer(const QString& pfad) {
    const QByteArray p = QFile::encodeName(pfad);
    const int fd = ::open(p.constData(), O_CREAT | O_RDWR | O_CLOEXEC, 0600);
    if (fd < 0) {
        throw SpeicherFehler("Speicher kann nicht angelegt werden: " + p.toStdString());
    }
    ::fchmod(fd, 0600);
    ::close(fd);
    for (const char* endung : {"-wal", "-shm"}) {
        ::chmod((p + endung).constData(), 0600);
    }
}

}  // namespace

QString DBservice::dateiPfad() {
    return QDir(globals::appDocumentsPath).filePath(QStringLiteral("kelvaro.sqlite"));
}

sqlite3* DBservice::openDB() {
    Speicher& s = speicher();
    const QString pfad = dateiPfad();
    if (s.db != nullptr && s.pfad == pfad) {
        return s.db;
    }
    schliessen();
    if (!QDir().mkpath(globals::appDocumentsPath)) {
        throw SpeicherFehler("Dokumentenordner fehlt: " + globals::appDocumentsPath.toStdString());
    }
    nurFuerBesitzer(pfad);
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(pfad).constData(), &db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
        const std::string text = db ? sqlite3_errmsg(db) : "?";
        sqlite3_close(db);
        throw SpeicherFehler("Speicher kann nicht geöffnet werden: " + text);
    }
    try {
        sqlite3_busy_timeout(db, 5000);
        ausfuehren(db, "PRAGMA journal_mode=WAL");
        ausfuehren(db, "PRAGMA synchronous=NORMAL");
        std::string schema = "BEGIN;";
        for (const Sammlung& t : sammlungen::alle) {
            schema += std::string("CREATE TABLE IF NOT EXISTS ") + t.name +
                      " (id INTEGER PRIMARY KEY, " + t.spalte + " TEXT);";
        }
        ausfuehren(db, schema + "COMMIT;");
    } catch (...) {
        sqlite3_close(db);
        throw;
    }
    nurFuerBesitzer(pfad);
    s.db = db;
    s.pfad = pfad;
    ++s.oeffnungen;
    return db;
}

int DBservice::oeffnungen() {
    return speicher().oeffnungen;
}

void DBservice::schliessen() {
    speicher().schliessen();
}

namespace {

// A prepared statement of the open store, ready to bind and step; `Fertig`
// puts it back for the next use.
sqlite3_stmt* anweisung(sqlite3* db, const std::string& sql, const char* name) {
    auto& cache = speicher().anweisungen;
    const auto it = cache.find(sql);
    if (it != cache.end()) {
        return it->second;
    }
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v3(db, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &st, nullptr) !=
        SQLITE_OK) {
        fehler(db, name);
    }
    cache.emplace(sql, st);
    return st;
}

struct Fertig {
    sqlite3_stmt* st;
    ~Fertig() {
        sqlite3_reset(st);
        sqlite3_clear_bindings(st);
    }
};

}  // namespace

std::optional<std::string> DBservice::leseText(const Sammlung& s) {
    sqlite3* db = openDB();
    // The statement text is built from our own constant names only.
    sqlite3_stmt* st = anweisung(
        db, std::string("SELECT ") + s.spalte + " FROM " + s.name + " WHERE id = 1", s.name);
    const Fertig fertig{st};
    std::optional<std::string> text;
    const int rc = sqlite3_step(st);
    if (rc == SQLITE_ROW) {
        const auto* z = sqlite3_column_text(st, 0);
        text =
            z ? std::string(reinterpret_cast<const char*>(z), size_t(sqlite3_column_bytes(st, 0)))
              : std::string();
    } else if (rc != SQLITE_DONE) {
        fehler(db, s.name);
    }
    return text;
}

void DBservice::schreibeText(const Sammlung& s, const std::string& text) {
    sqlite3* db = openDB();
    sqlite3_stmt* st = anweisung(
        db,
        std::string("INSERT OR REPLACE INTO ") + s.name + " (id, " + s.spalte + ") VALUES (1, ?)",
        s.name);
    const Fertig fertig{st};
    sqlite3_bind_text(st, 1, text.data(), int(text.size()), SQLITE_STATIC);
    // A single statement outside a transaction is its own write transaction.
    if (sqlite3_step(st) != SQLITE_DONE) {
        fehler(db, s.name);
    }
}
