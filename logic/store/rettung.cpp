/*
 * Salvages a damaged SQLite file table by table into an open store, inside one transaction. rette
 * opens the old file through oeffneAlt, lists its tables and sends each one to dokument when a
 * collection bears its name, otherwise to tabelle. Both answer with an Ausgang, which decides the
 * list of the Rettung that the name joins. A row that does not read ends the copy of its own table
 * only, and the lists hold good only once the COMMIT has succeeded.
 */
#include "store/rettung.h"

#include <sqlite3.h>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QUrl>
#include <optional>
#include <string>
#include <vector>

#include "store/dbservice.h"

namespace {

// Makes a quoted SQL identifier, doubling inner quotes: a"b becomes "a""b". Table and column names
// come from the damaged file, so they may hold any character.
std::string bezeichner(const std::string& name) {
    std::string r = "\"";
    for (const char c : name) {
        r += c;
        if (c == '"') {
            r += '"';
        }
    }
    return r + '"';
}

// One column of text per row; none when the statement fails before its end.
std::optional<std::vector<std::string>> texte(sqlite3* db, const std::string& sql) {
    sqlite3_stmt* st = nullptr;
    std::vector<std::string> werte;
    int rc = sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr);
    if (rc == SQLITE_OK) {
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            const auto* z = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
            werte.emplace_back(z ? z : "");
        }
    }
    sqlite3_finalize(st);
    // rc is SQLITE_DONE only if the prepare and every step went well: a query without rows gives
    // an empty vector, a broken read gives none.
    if (rc != SQLITE_DONE) {
        return std::nullopt;
    }
    return werte;
}

bool ausfuehren(sqlite3* db, const std::string& sql) {
    return sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

// The old file, only for reading. Its schema may be damaged; what reads is
// used. Without a journal beside it, it is opened as a file nobody changes, so
// that not even the files of a journal are made next to it.
sqlite3* oeffneAlt(const QString& alt) {
    const QByteArray normal = QFile::encodeName(alt);
    // toEncoded escapes a question mark in the path, so that only the appended one starts the
    // parameters; SQLITE_OPEN_URI makes SQLite read them.
    const QByteArray unveraenderlich = QUrl::fromLocalFile(alt).toEncoded() + "?immutable=1";
    const bool journal = QFileInfo::exists(alt + QStringLiteral("-wal"));
    // An immutable open ignores the journal and with it the changes that stand only there, so with
    // a journal it is just the second try.
    for (const QByteArray& name :
         journal ? QList{normal, unveraenderlich} : QList{unveraenderlich}) {
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(name.constData(), &db,
                            SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_URI,
                            nullptr) == SQLITE_OK) {
            ausfuehren(db, "PRAGMA writable_schema=ON");
            // SQLite can open a damaged file without an error, as it reads the content later; this
            // query shows whether the schema can be used.
            if (texte(db, "SELECT name FROM sqlite_master")) {
                return db;
            }
        }
        sqlite3_close(db);
    }
    return nullptr;
}

const Sammlung* sammlung(const std::string& tabelle) {
    for (const Sammlung& s : sammlungen::alle) {
        if (tabelle == s.name) {
            return &s;
        }
    }
    return nullptr;
}

// How one table fared. nichts means that it read to its end without a row to copy, and it joins no
// list; teilweise comes only from tabelle.
enum class Ausgang { nichts, ganz, teilweise, verloren };

// A collection's one document.
Ausgang dokument(sqlite3* alt, sqlite3* neu, const Sammlung& s) {
    sqlite3_stmt* lesen = nullptr;
    const std::string sql = std::string("SELECT ") + bezeichner(s.spalte) + " FROM " +
                            bezeichner(s.name) + " WHERE id = 1";
    int rc = sqlite3_prepare_v2(alt, sql.c_str(), -1, &lesen, nullptr);
    // Stays so unless proven otherwise: a failed prepare, read or write all end as verloren.
    Ausgang a = Ausgang::verloren;
    if (rc == SQLITE_OK && (rc = sqlite3_step(lesen)) == SQLITE_ROW) {
        sqlite3_stmt* schreiben = nullptr;
        const std::string ein = std::string("INSERT OR REPLACE INTO ") + bezeichner(s.name) +
                                " (id, " + bezeichner(s.spalte) + ") VALUES (1, ?)";
        if (sqlite3_prepare_v2(neu, ein.c_str(), -1, &schreiben, nullptr) == SQLITE_OK) {
            sqlite3_bind_value(schreiben, 1, sqlite3_column_value(lesen, 0));
            if (sqlite3_step(schreiben) == SQLITE_DONE) {
                a = Ausgang::ganz;
            }
        }
        sqlite3_finalize(schreiben);
    } else if (rc == SQLITE_DONE) {
        a = Ausgang::nichts;
    }
    sqlite3_finalize(lesen);
    return a;
}

// Any other table, row by row until the first row that does not read.
Ausgang tabelle(sqlite3* alt, sqlite3* neu, const std::string& name) {
    const auto spalten =
        texte(alt, "SELECT name FROM pragma_table_info(" + bezeichner(name) + ") ORDER BY cid");
    if (!spalten || spalten->empty()) {
        return Ausgang::verloren;
    }
    std::string liste;
    std::string platz;
    for (const std::string& s : *spalten) {
        liste += (liste.empty() ? "" : ", ") + bezeichner(s);
        platz += platz.empty() ? "?" : ", ?";
    }
    // Here the name is a string value, not an identifier, so single quotes are doubled: it's
    // becomes 'it''s'.
    const auto da = texte(neu, "SELECT name FROM sqlite_master WHERE type = 'table' AND name = '" +
                                   QString::fromStdString(name)
                                       .replace(QLatin1Char('\''), QStringLiteral("''"))
                                       .toStdString() +
                                   "'");
    // Columns only, no types or constraints: nothing of the damaged file is
    // run as a statement.
    if (!da || (da->empty() &&
                !ausfuehren(neu, "CREATE TABLE " + bezeichner(name) + " (" + liste + ")"))) {
        return Ausgang::verloren;
    }
    sqlite3_stmt* lesen = nullptr;
    sqlite3_stmt* schreiben = nullptr;
    int zeilen = 0;
    int rc = sqlite3_prepare_v2(alt, ("SELECT " + liste + " FROM " + bezeichner(name)).c_str(), -1,
                                &lesen, nullptr);
    if (rc == SQLITE_OK) {
        rc = sqlite3_prepare_v2(
            neu,
            ("INSERT INTO " + bezeichner(name) + " (" + liste + ") VALUES (" + platz + ")").c_str(),
            -1, &schreiben, nullptr);
    }
    // rc serves both statements: SQLITE_OK after a written row lets the next one be read, a failed
    // write ends the loop as SQLITE_ERROR, and SQLITE_DONE remains only when the old table was
    // read to its end.
    while (rc == SQLITE_OK && (rc = sqlite3_step(lesen)) == SQLITE_ROW) {
        for (int i = 0; i < sqlite3_column_count(lesen); ++i) {
            sqlite3_bind_value(schreiben, i + 1, sqlite3_column_value(lesen, i));
        }
        rc = sqlite3_step(schreiben) == SQLITE_DONE ? SQLITE_OK : SQLITE_ERROR;
        // The statement must be reset before the next row's values can be bound.
        sqlite3_reset(schreiben);
        zeilen += rc == SQLITE_OK ? 1 : 0;
    }
    sqlite3_finalize(lesen);
    sqlite3_finalize(schreiben);
    if (rc == SQLITE_DONE) {
        return zeilen > 0 ? Ausgang::ganz : Ausgang::nichts;
    }
    // If the fourth row fails, the three before it stay and the table is teilweise; if the first
    // fails, it is verloren.
    return zeilen > 0 ? Ausgang::teilweise : Ausgang::verloren;
}

}  // namespace

Rettung rette(const QString& alt, sqlite3* neu) {
    Rettung r;
    sqlite3* db = oeffneAlt(alt);
    if (db == nullptr) {
        return r;
    }
    // A bare underscore in LIKE matches any character, so it is escaped; otherwise a table named
    // sqlitex would be skipped along with SQLite's internal ones.
    const auto tabellen =
        texte(db,
              "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE "
              "'sqlite\\_%' ESCAPE '\\' ORDER BY rowid");
    // Takes the write lock before the first copy; `neu` must not be inside a transaction already,
    // or this fails and the lists stay empty.
    if (tabellen && ausfuehren(neu, "BEGIN IMMEDIATE")) {
        for (const std::string& name : *tabellen) {
            const Sammlung* s = sammlung(name);
            const Ausgang a = s != nullptr ? dokument(db, neu, *s) : tabelle(db, neu, name);
            const QString n = QString::fromStdString(name);
            switch (a) {
                case Ausgang::ganz:
                    r.uebernommen << n;
                    break;
                case Ausgang::teilweise:
                    r.teilweise << n;
                    break;
                case Ausgang::verloren:
                    r.verloren << n;
                    break;
                case Ausgang::nichts:
                    break;
            }
        }
        // Without the commit no copied row remains, so every name reported as copied, whole or in
        // part, moves to verloren.
        if (!ausfuehren(neu, "COMMIT")) {
            ausfuehren(neu, "ROLLBACK");
            r.verloren << r.uebernommen << r.teilweise;
            r.uebernommen.clear();
            r.teilweise.clear();
        }
    }
    sqlite3_close(db);
    return r;
}
