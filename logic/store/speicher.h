#pragma once

// The open store of the process, held in the process runtime. Private to the
// store layer: everything else goes through DBservice.

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <typeinfo>
#include <vector>

#include "core/json.h"
#include "store/dbservice.h"

struct sqlite3;
struct sqlite3_stmt;
struct Lesart;
class InstanzSperre;

// How long a read or write waits for a lock that another connection holds
// before it gives up: the interface thread must not stall.
inline constexpr int speicherWartezeitMs = 5;
// After a write failed (lock, full disk, ...) the next try waits this long.
inline constexpr int speicherWiederholungMs = 1000;

// What this process knows of the one document of a collection.
struct SpeicherDokument {
    Sammlung sammlung{};
    bool bekannt = false;                    // `gespeichert` is what the store holds
    std::optional<std::string> gespeichert;  // the stored text; none: no document
    std::optional<bool> lesbar;  // the stored text reads without loss; unknown until read
    std::optional<std::string> ausstehend;  // a newer text, not yet written
    bool ausstehendLesbar = false;   // that text is a record's own, with nothing JSON cannot carry
    const Lesart* lesart = nullptr;  // how to check the stored text before it is overwritten

    // The record of the newest text (the pending one, else the stored one),
    // read once and handed out as copies.
    std::optional<Json> json;  // the document as its save built it, until it is read
    std::shared_ptr<const void> datensatz;
    const std::type_info* typ = nullptr;

    const std::optional<std::string>& neuester() const {
        return ausstehend ? ausstehend : gespeichert;
    }
};

// Why the last write did not go through; a change is told once.
enum class SpeicherZustand { gut, gesperrt, voll, nurLesbar, fehler };

struct Speicher {
    sqlite3* db = nullptr;
    QString pfad;
    int oeffnungen = 0;
    bool nurLesbar = false;
    bool schemaFertig = false;
    // Prepared once per statement text and reused; the cycle reads and writes
    // the same few documents every minute.
    std::map<std::string, sqlite3_stmt*> anweisungen;
    std::map<std::string, SpeicherDokument> dokumente;  // by collection
    long long datenVersion = -1;  // PRAGMA data_version when `dokumente` was last valid
    SpeicherZustand zustand = SpeicherZustand::gut;
    QDateTime naechsterVersuch;  // after a failed write, the next try waits until then
    QStringList hinweise;        // what the user should be told, oldest first
    // The log's lines at its last save and their JSON encodings: an entry
    // adds a line at the front, so all others are encoded already.
    QStringList logZeilen;
    std::vector<std::string> logKodiert;
    bool logGueltig = false;  // every kept line is valid UTF-16 and reads back as it is
    std::shared_ptr<InstanzSperre> instanzSperre;  // held until the process ends

    Speicher() = default;
    Speicher(const Speicher&) = delete;
    Speicher& operator=(const Speicher&) = delete;
    ~Speicher();
    // Writes what is pending if it can, then closes the database; the
    // instance lock stays.
    void schliessen();
};

Speicher& speicher();

// Tells the user something about the store: one line on standard error now,
// and kept for the window.
void speicherHinweis(Speicher& s, const QString& text);

// Makes every table of the store the right shape; false when the store is
// locked or cannot be written (the next write tries again).
bool pruefeSchema(Speicher& s);
