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
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <optional>
#include <string_view>
#include <vector>

#include "core/clock.h"
#include "core/laufzeit.h"
#include "state/globals.h"
#include "store/dbservice.h"
#include "store/rettung.h"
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

// Makes the store file owner-only before SQLite opens it. A missing file is
// created here and closed again before SQLite sees it; an existing one (and
// its journal files) is changed by name. Never a descriptor of a file SQLite
// has open: closing any descriptor drops every lock the process holds on it,
// and another program would take the store for unused and remove its journal.
// SQLite gives the journal files it makes the mode of the store file. False
// when the file cannot be created.
bool nurFuerBesitzer(const QByteArray& p) {
    if (::access(p.constData(), F_OK) != 0) {
        const int fd = ::open(p.constData(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST) {
            return false;
        }
        if (fd >= 0) {
            ::close(fd);
        }
    }
    for (const char* endung : {"", "-wal", "-shm"}) {
        ::chmod((p + endung).constData(), 0600);
    }
    return true;
}

// Waits for a lock another program holds until the store's deadline.
sqlite3* oeffneDatei(Speicher& s, const QByteArray& name, int flags) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(name.constData(), &db, flags | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return nullptr;
    }
    fristAnwenden(s, db);
    return db;
}

// `gesperrt`: another program held the store for longer than the open waits.
enum class Befund { gut, gesperrt, nurLesbar, unlesbar };

Befund befundAus(int rc) {
    switch (rc & 0xff) {
        case SQLITE_OK:
            return Befund::gut;
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return Befund::gesperrt;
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
    s.db = oeffneDatei(s, ":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    std::vector<Beiseite> beiseite;
    if (s.db != nullptr) {
        bringeInForm(s.db, beiseite);
    }
    s.nurLesbar = true;
}

void oeffneNurLesend(Speicher& s, const QString& pfad) {
    const QByteArray datei = QFile::encodeName(pfad);
    QString text;
    if (QFileInfo::exists(pfad)) {
        sqlite3* db = oeffneDatei(s, datei, SQLITE_OPEN_READONLY);
        Befund b = db ? pruefe(db, false) : Befund::nurLesbar;
        if (b == Befund::nurLesbar) {
            // A WAL store in a folder that cannot be written has no shared
            // memory file to read through; nobody writes it while we cannot.
            sqlite3_close(db);
            db = oeffneDatei(s, QUrl::fromLocalFile(pfad).toEncoded() + "?immutable=1",
                             SQLITE_OPEN_READONLY | SQLITE_OPEN_URI);
            b = db ? pruefe(db, false) : Befund::unlesbar;
        }
        // Locked: what reads later is read; a document that never does
        // stays unread.
        if (b == Befund::gut || b == Befund::gesperrt) {
            s.db = db;
            s.nurLesbar = true;
            speicherHinweis(s, QStringLiteral("Der Speicher %1 kann nur gelesen werden: Änderungen "
                                              "werden nicht gespeichert.")
                                   .arg(pfad));
            setzeZustand(s, SpeicherZustand::nurLesbar, pfad);
            return;
        }
        sqlite3_close(db);
        text = QStringLiteral(
            "Der Speicher %1 ist nicht lesbar und kann nicht beiseitegelegt "
            "werden: Änderungen werden nicht gespeichert.");
    } else {
        text = QStringLiteral(
            "Der Speicher %1 kann nicht angelegt werden: Änderungen werden "
            "nicht gespeichert.");
    }
    speicherHinweis(s, text.arg(pfad));
    imSpeicher(s);
    setzeZustand(s, SpeicherZustand::nurLesbar, pfad);
}

bool schreibbar(const QString& pfad) {
    const QByteArray ordner = QFile::encodeName(globals::appDocumentsPath);
    const QByteArray datei = QFile::encodeName(pfad);
    return ::access(ordner.constData(), W_OK) == 0 &&
           (::access(datei.constData(), F_OK) != 0 || ::access(datei.constData(), W_OK) == 0);
}

// What still read in a store set aside, for the user.
QString gerettet(const Rettung& r) {
    if (r.uebernommen.isEmpty() && r.teilweise.isEmpty()) {
        return QStringLiteral(" Nichts darin war mehr lesbar.");
    }
    const QString komma = QStringLiteral(", ");
    QString text = QStringLiteral(" In den neuen Speicher übernommen: %1.")
                       .arg((r.uebernommen + r.teilweise).join(komma));
    if (!r.teilweise.isEmpty()) {
        text += QStringLiteral(" Nur zum Teil lesbar: %1.").arg(r.teilweise.join(komma));
    }
    if (!r.verloren.isEmpty()) {
        text += QStringLiteral(" Nicht mehr lesbar: %1.").arg(r.verloren.join(komma));
    }
    return text;
}

void oeffne(Speicher& s, const QString& pfad, const QString& beiseite = {}) {
    const QByteArray datei = QFile::encodeName(pfad);
    if (schreibbar(pfad) && nurFuerBesitzer(datei)) {
        sqlite3* db = oeffneDatei(s, datei, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        const Befund b = db ? pruefe(db, true) : Befund::nurLesbar;
        const bool beschreibbar = db != nullptr && sqlite3_db_readonly(db, "main") == 0;
        if (b == Befund::gut && beschreibbar) {
            s.db = db;
            s.nurLesbar = false;
            ausfuehren(db, "PRAGMA synchronous=NORMAL");
            // Keeps the journal from holding on to more than about two
            // checkpoints' worth of space, which a full disk needs back.
            ausfuehren(db, "PRAGMA journal_size_limit=8388608");
            pruefeSchema(s);
            if (!beiseite.isEmpty()) {
                speicherHinweis(s, QStringLiteral("Der Speicher war nicht lesbar. Die alte Datei "
                                                  "liegt jetzt unter %1; ein neuer Speicher wurde "
                                                  "angelegt.")
                                           .arg(beiseite) +
                                       gerettet(rette(beiseite, db)));
            }
            return;
        }
        if (b == Befund::gesperrt && beschreibbar) {
            // Another program holds the store for longer than we wait. What
            // it lets us read is read; nothing is written in this run, so no
            // default ever goes over a record that could not be read.
            s.db = db;
            s.nurLesbar = true;
            s.lesefehler = true;
            speicherHinweis(s, QStringLiteral("Der Speicher %1 ist von einem anderen Programm "
                                              "gesperrt. Kelvaro liest, was es lesen kann, und "
                                              "schreibt in diesem Lauf nichts in den Speicher; "
                                              "Änderungen werden beim Beenden zurückgelegt.")
                                   .arg(pfad));
            setzeZustand(s, SpeicherZustand::nurLesbar, pfad);
            return;
        }
        sqlite3_close(db);
        if (b == Befund::unlesbar && beiseite.isEmpty()) {
            const QString ziel = legeBeiseite(pfad);
            if (!ziel.isEmpty()) {
                oeffne(s, pfad, ziel);
                return;
            }
        }
    }
    oeffneNurLesend(s, pfad);
}

// Whether every table has its shape; none when the store cannot be read now.
std::optional<bool> inForm(sqlite3* db) {
    for (const Tabellenform& f : formen()) {
        const auto ist = spaltenVon(db, f.name);
        if (!ist) {
            return std::nullopt;
        }
        if (!gleicheForm(*ist, f.spalten)) {
            return false;
        }
    }
    return true;
}

}  // namespace

bool pruefeSchema(Speicher& s) {
    if (s.schemaFertig) {
        return true;
    }
    if (s.nurLesbar) {
        return false;
    }
    // The usual case needs no write lock, which another program may hold.
    if (inForm(s.db) == true) {
        s.schemaFertig = true;
        return true;
    }
    if (ausfuehren(s.db, "BEGIN IMMEDIATE") != SQLITE_OK) {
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
    // One wait in all for a lock another program holds, however many steps
    // the open takes.
    s.fristMs = laufzeit().speicherFristMs;
    s.frist = std::chrono::steady_clock::now() + std::chrono::milliseconds(s.fristMs);
    if (QDir().mkpath(globals::appDocumentsPath)) {
        oeffne(s, pfad);
    } else {
        speicherHinweis(s, QStringLiteral("Der Dokumentenordner %1 kann nicht angelegt werden: "
                                          "Änderungen werden nicht gespeichert.")
                               .arg(globals::appDocumentsPath));
        imSpeicher(s);
        setzeZustand(s, SpeicherZustand::nurLesbar, globals::appDocumentsPath);
    }
    if (s.db == nullptr) {
        throw SpeicherFehler("Speicher kann nicht geöffnet werden: " + pfad.toStdString());
    }
    s.pfad = pfad;
    ++s.oeffnungen;
    // Every document once, in one read, while the open's wait lasts: so a
    // lock at the start is waited for, and a read that still fails is told
    // apart from a missing document.
    const bool lesen = ausfuehren(s.db, "BEGIN") == SQLITE_OK;
    for (const Sammlung& sa : sammlungen::alle) {
        dokument(sa);
    }
    if (lesen) {
        ausfuehren(s.db, "COMMIT");
    }
    holeZurueckgelegte(s);
    setzeFrist(s, 0);
    return s.db;
}

int DBservice::oeffnungen() {
    return speicher().oeffnungen;
}

Schlussstand DBservice::schliessen() {
    return speicher().schliessen();
}
