// Opening the store whatever state its file is in: a fresh store, a file
// that cannot be written, a file that is no database, tables of the wrong shape.
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <cstdio>
#include <optional>
#include <string_view>
#include <vector>

#include "core/clock.h"
#include "state/globals.h"
#include "store/dbservice.h"
#include "store/speicher.h"

namespace {

int ausfuehren(sqlite3* db, const std::string& sql) {
    return sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
}

QString zeitstempel() {
    return jetzt().toString(QStringLiteral("yyyyMMdd-HHmmss"));
}

std::string zitiert(const std::string& name) {
    return '"' + name + '"';
}

// Creates the file (and tightens its journal files) with owner-only access;
// false when it cannot be opened for writing.
bool nurFuerBesitzer(const QByteArray& p) {
    const int fd = ::open(p.constData(), O_CREAT | O_RDWR | O_CLOEXEC, 0600);
    if (fd < 0) {
        return false;
    }
    ::fchmod(fd, 0600);
    ::close(fd);
    for (const char* endung : {"-wal", "-shm"}) {
        ::chmod((p + endung).constData(), 0600);
    }
    return true;
}

sqlite3* oeffneDatei(const QByteArray& name, int flags) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(name.constData(), &db, flags | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return nullptr;
    }
    sqlite3_busy_timeout(db, speicherWartezeitMs);
    return db;
}

enum class Befund { gut, nurLesbar, unlesbar };

Befund befundAus(int rc) {
    switch (rc & 0xff) {
        case SQLITE_OK:
        case SQLITE_BUSY:  // sound, only taken just now: writes wait for later
        case SQLITE_LOCKED:
            return Befund::gut;
        case SQLITE_NOTADB:
        case SQLITE_CORRUPT:
            return Befund::unlesbar;
        default:  // read-only file, folder or mount, journal files that cannot be made
            return Befund::nurLesbar;
    }
}

// Tries the store: the WAL journal (when writing) and a quick check of every
// page, which finds a file cut short as well as one of garbage bytes.
Befund pruefe(sqlite3* db, bool schreibend) {
    if (schreibend) {
        const int rc = ausfuehren(db, "PRAGMA journal_mode=WAL");
        if (rc != SQLITE_OK) {
            return befundAus(rc);
        }
    }
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &st, nullptr);
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(st);
    }
    Befund b = befundAus(rc == SQLITE_ROW ? SQLITE_OK : rc);
    if (rc == SQLITE_ROW) {
        const auto* z = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        b = z && std::string_view(z) == "ok" ? Befund::gut : Befund::unlesbar;
    }
    sqlite3_finalize(st);
    return b;
}

// Renames the store file and its journal files aside, never deleting them;
// yields the new name, empty when the file could not be renamed.
QString legeBeiseite(const QString& pfad) {
    const QString basis = pfad + QStringLiteral(".unreadable-") + zeitstempel();
    QString ziel = basis;
    for (int i = 2; QFileInfo::exists(ziel); ++i) {
        ziel = basis + QLatin1Char('-') + QString::number(i);
    }
    const QByteArray von = QFile::encodeName(pfad);
    const QByteArray nach = QFile::encodeName(ziel);
    if (std::rename(von.constData(), nach.constData()) != 0) {
        return {};
    }
    // A journal left beside a new file would be played into it.
    for (const char* endung : {"-wal", "-shm"}) {
        std::rename((von + endung).constData(), (nach + endung).constData());
    }
    return ziel;
}

struct Spalte {
    std::string name;
    std::string typ;
    bool schluessel;
};

struct Tabellenform {
    std::string name;
    std::vector<Spalte> spalten;
    const char* textSpalte;  // the document's column of a collection, else null
};

std::vector<Tabellenform> formen() {
    std::vector<Tabellenform> f;
    for (const Sammlung& s : sammlungen::alle) {
        f.push_back({s.name, {{"id", "INTEGER", true}, {s.spalte, "TEXT", false}}, s.spalte});
    }
    f.push_back({sammlungen::UnlesbareDokumente,
                 {{"id", "INTEGER", true},
                  {"sammlung", "TEXT", false},
                  {"zeit", "TEXT", false},
                  {"text", "TEXT", false}},
                 nullptr});
    return f;
}

std::string erzeugen(const Tabellenform& f) {
    std::string sql = "CREATE TABLE " + zitiert(f.name) + " (";
    for (const Spalte& s : f.spalten) {
        sql += (&s == &f.spalten.front() ? "" : ", ") + s.name + ' ' + s.typ +
               (s.schluessel ? " PRIMARY KEY" : "");
    }
    return sql + ")";
}

// The columns of a table as the store declares them; empty when there is no
// such table, none when the store cannot be read.
std::optional<std::vector<Spalte>> spaltenVon(sqlite3* db, const std::string& tabelle) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, ("PRAGMA table_info(" + zitiert(tabelle) + ")").c_str(), -1, &st,
                           nullptr) != SQLITE_OK) {
        sqlite3_finalize(st);
        return std::nullopt;
    }
    std::vector<Spalte> spalten;
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        const auto text = [&](int i) {
            const auto* z = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
            return QString::fromUtf8(z ? z : "").toUpper().toStdString();
        };
        spalten.push_back({text(1), text(2), sqlite3_column_int(st, 5) != 0});
    }
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE) {
        return std::nullopt;
    }
    return spalten;
}

bool gleicheForm(const std::vector<Spalte>& ist, const std::vector<Spalte>& soll) {
    if (ist.size() != soll.size()) {
        return false;
    }
    for (size_t i = 0; i < ist.size(); ++i) {
        if (ist[i].name != QString::fromStdString(soll[i].name).toUpper().toStdString() ||
            ist[i].typ != soll[i].typ || ist[i].schluessel != soll[i].schluessel) {
            return false;
        }
    }
    return true;
}

bool hatSpalte(const std::vector<Spalte>& spalten, const char* name) {
    const std::string gesucht = QString::fromLatin1(name).toUpper().toStdString();
    for (const Spalte& s : spalten) {
        if (s.name == gesucht) {
            return true;
        }
    }
    return false;
}

struct Beiseite {
    std::string tabelle;
    std::string alt;
};

// In the open write transaction: makes each missing table, and renames each
// table of the wrong shape aside with its rows before making it anew. A
// collection keeps its newest document: without a key, every save added a row.
bool bringeInForm(sqlite3* db, std::vector<Beiseite>& beiseite) {
    for (const Tabellenform& f : formen()) {
        const auto ist = spaltenVon(db, f.name);
        if (!ist) {
            return false;
        }
        if (!ist->empty() && gleicheForm(*ist, f.spalten)) {
            continue;
        }
        if (!ist->empty()) {
            const std::string basis =
                f.name + "_alt_" +
                zeitstempel().replace(QLatin1Char('-'), QLatin1Char('_')).toStdString();
            std::string alt = basis;
            for (int i = 2;; ++i) {
                const auto da = spaltenVon(db, alt);
                if (!da) {
                    return false;
                }
                if (da->empty()) {
                    break;
                }
                alt = basis + '_' + std::to_string(i);
            }
            if (ausfuehren(db, "ALTER TABLE " + zitiert(f.name) + " RENAME TO " + zitiert(alt)) !=
                SQLITE_OK) {
                return false;
            }
            beiseite.push_back({f.name, alt});
            if (ausfuehren(db, erzeugen(f)) != SQLITE_OK) {
                return false;
            }
            if (f.textSpalte != nullptr && hatSpalte(*ist, f.textSpalte)) {
                // A table without rowid has no order to go by; its rows stay aside.
                ausfuehren(db, "INSERT INTO " + zitiert(f.name) + " (id, " + f.textSpalte +
                                   ") SELECT 1, " + f.textSpalte + " FROM " + zitiert(alt) +
                                   " ORDER BY rowid DESC LIMIT 1");
            }
        } else if (ausfuehren(db, erzeugen(f)) != SQLITE_OK) {
            return false;
        }
    }
    return true;
}

// A store that cannot be used at all: the program runs on in memory, and
// nothing is claimed saved.
void imSpeicher(Speicher& s) {
    s.db = oeffneDatei(":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    std::vector<Beiseite> beiseite;
    if (s.db != nullptr) {
        bringeInForm(s.db, beiseite);
    }
    s.nurLesbar = true;
}

void oeffneNurLesend(Speicher& s, const QString& pfad) {
    const QByteArray datei = QFile::encodeName(pfad);
    if (QFileInfo::exists(pfad)) {
        sqlite3* db = oeffneDatei(datei, SQLITE_OPEN_READONLY);
        Befund b = db ? pruefe(db, false) : Befund::nurLesbar;
        if (b == Befund::nurLesbar) {
            // A WAL store in a folder that cannot be written has no shared
            // memory file to read through; nobody writes it while we cannot.
            sqlite3_close(db);
            db = oeffneDatei(QUrl::fromLocalFile(pfad).toEncoded() + "?immutable=1",
                             SQLITE_OPEN_READONLY | SQLITE_OPEN_URI);
            b = db ? pruefe(db, false) : Befund::unlesbar;
        }
        if (b == Befund::gut) {
            s.db = db;
            s.nurLesbar = true;
            speicherHinweis(s, QStringLiteral("Der Speicher %1 kann nur gelesen werden: Änderungen "
                                              "werden nicht gespeichert.")
                                   .arg(pfad));
            return;
        }
        sqlite3_close(db);
        speicherHinweis(s, QStringLiteral("Der Speicher %1 ist nicht lesbar und kann nicht "
                                          "beiseitegelegt werden: Änderungen werden nicht "
                                          "gespeichert.")
                               .arg(pfad));
    } else {
        speicherHinweis(s, QStringLiteral("Der Speicher %1 kann nicht angelegt werden: Änderungen "
                                          "werden nicht gespeichert.")
                               .arg(pfad));
    }
    imSpeicher(s);
}

bool schreibbar(const QString& pfad) {
    const QByteArray ordner = QFile::encodeName(globals::appDocumentsPath);
    const QByteArray datei = QFile::encodeName(pfad);
    return ::access(ordner.constData(), W_OK) == 0 &&
           (::access(datei.constData(), F_OK) != 0 || ::access(datei.constData(), W_OK) == 0);
}

void oeffne(Speicher& s, const QString& pfad, bool zweiterVersuch = false) {
    const QByteArray datei = QFile::encodeName(pfad);
    if (schreibbar(pfad) && nurFuerBesitzer(datei)) {
        sqlite3* db = oeffneDatei(datei, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        const Befund b = db ? pruefe(db, true) : Befund::nurLesbar;
        if (b == Befund::gut && sqlite3_db_readonly(db, "main") == 0) {
            s.db = db;
            s.nurLesbar = false;
            ausfuehren(db, "PRAGMA synchronous=NORMAL");
            // Keeps the journal from holding on to more than about two
            // checkpoints' worth of space, which a full disk needs back.
            ausfuehren(db, "PRAGMA journal_size_limit=8388608");
            pruefeSchema(s);
            nurFuerBesitzer(datei);
            return;
        }
        sqlite3_close(db);
        if (b == Befund::unlesbar && !zweiterVersuch) {
            const QString beiseite = legeBeiseite(pfad);
            if (!beiseite.isEmpty()) {
                speicherHinweis(s, QStringLiteral("Der Speicher war nicht lesbar. Die alte Datei "
                                                  "liegt jetzt unter %1; ein neuer Speicher wurde "
                                                  "angelegt.")
                                       .arg(beiseite));
                oeffne(s, pfad, true);
                return;
            }
        }
    }
    oeffneNurLesend(s, pfad);
}

}  // namespace

bool pruefeSchema(Speicher& s) {
    if (s.schemaFertig) {
        return true;
    }
    if (s.nurLesbar || ausfuehren(s.db, "BEGIN IMMEDIATE") != SQLITE_OK) {
        return false;
    }
    std::vector<Beiseite> beiseite;
    if (!bringeInForm(s.db, beiseite) || ausfuehren(s.db, "COMMIT") != SQLITE_OK) {
        ausfuehren(s.db, "ROLLBACK");
        return false;
    }
    s.schemaFertig = true;
    for (const Beiseite& b : beiseite) {
        speicherHinweis(s,
                        QStringLiteral("Die Tabelle %1 im Speicher hatte eine falsche Form. "
                                       "Sie liegt mit ihren Zeilen jetzt unter %2 und wurde "
                                       "neu angelegt.")
                            .arg(QString::fromStdString(b.tabelle), QString::fromStdString(b.alt)));
    }
    return true;
}

QString DBservice::dateiPfad() {
    return QDir(globals::appDocumentsPath).filePath(QStringLiteral("kelvaro.sqlite"));
}

sqlite3* DBservice::openDB() {
    Speicher& s = speicher();
    const QString pfad = dateiPfad();
    if (s.db != nullptr && s.pfad == pfad) {
        return s.db;
    }
    s.schliessen();
    if (!QDir().mkpath(globals::appDocumentsPath)) {
        throw SpeicherFehler("Dokumentenordner fehlt: " + globals::appDocumentsPath.toStdString());
    }
    oeffne(s, pfad);
    if (s.db == nullptr) {
        throw SpeicherFehler("Speicher kann nicht geöffnet werden: " + pfad.toStdString());
    }
    s.pfad = pfad;
    ++s.oeffnungen;
    return s.db;
}

int DBservice::oeffnungen() {
    return speicher().oeffnungen;
}

void DBservice::schliessen() {
    speicher().schliessen();
}
