#pragma once

// The open store of the process, held in the process runtime. Private to the
// store layer: everything else goes through DBservice.

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <chrono>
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
// Opening the store at the start and closing it at the end wait a few seconds
// in all (laufzeit().speicherFristMs) for a lock another program holds: a read
// that fails is no "no document", and what is pending at the end deserves one
// more try.

// What the store held when a pending change began. A change kept from an
// earlier run is written only over exactly that.
struct Basis {
    bool bekannt = false;
    std::optional<std::string> text;  // none: there was no document
};

// What this process knows of the one document of a collection.
struct SpeicherDokument {
    Sammlung sammlung{};
    bool bekannt = false;  // `gespeichert` is what the store holds now
    bool gelesen = false;  // `gespeichert` was read once; stale when not `bekannt`
    std::optional<std::string> gespeichert;  // the stored text; none: no document
    std::optional<bool> lesbar;  // the stored text reads without loss; unknown until read
    std::optional<std::string> ausstehend;  // a newer text, not yet written
    bool ausstehendLesbar = false;   // that text is a record's own, with nothing JSON cannot carry
    Basis basis;                     // of `ausstehend`
    bool ausFrueheremLauf = false;   // `ausstehend` was kept aside by an earlier run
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

// Why the store does not take writes; a change is told once.
enum class SpeicherZustand { gut, gesperrt, voll, nurLesbar, fehler };

struct Speicher {
    sqlite3* db = nullptr;
    QString pfad;
    int oeffnungen = 0;
    bool nurLesbar = false;
    // Something could not be read in this run: what it changed may come from
    // defaults, and is never written over the store, not even later.
    bool lesefehler = false;
    bool schemaFertig = false;
    // Prepared once per statement text and reused; the cycle reads and writes
    // the same few documents every minute.
    std::map<std::string, sqlite3_stmt*> anweisungen;
    std::map<std::string, SpeicherDokument> dokumente;  // by collection
    long long datenVersion = -1;  // PRAGMA data_version when `dokumente` was last valid
    SpeicherZustand zustand = SpeicherZustand::gut;
    QString zustandText;         // what the user is told of it, beyond its kind
    QDateTime naechsterVersuch;  // after a failed write, the next try waits until then
    QStringList hinweise;        // what the user should be told, oldest first
    // The log's lines at its last save and their JSON encodings: an entry
    // adds a line at the front, so all others are encoded already.
    QStringList logZeilen;
    std::vector<std::string> logKodiert;
    bool logGueltig = false;  // every kept line is valid UTF-16 and reads back as it is
    std::shared_ptr<InstanzSperre> instanzSperre;  // held until the process ends
    // While set, a lock another program holds is waited for until then.
    std::chrono::steady_clock::time_point frist;
    int fristMs = 0;         // how long the open and the close wait, taken at the open
    bool schliesst = false;  // nobody hears of the close's events: the process may be ending

    Speicher() = default;
    Speicher(const Speicher&) = delete;
    Speicher& operator=(const Speicher&) = delete;
    ~Speicher();
    // Writes what is pending, waiting a while for a lock; what still cannot
    // be written goes to the file beside the store. Then closes the database;
    // the instance lock stays.
    Schlussstand schliessen();
};

Speicher& speicher();

// Tells the user something about the store: one line on standard error now,
// and kept for the window.
void speicherHinweis(Speicher& s, const QString& text);

// Makes every table of the store the right shape; false when the store is
// locked or cannot be written (the next write tries again).
bool pruefeSchema(Speicher& s);

// Changes the state the store is in and, when it is a new one, tells the
// program (an event of its kind, with `text`).
void setzeZustand(Speicher& s, SpeicherZustand neu, const QString& text);

// From now on a lock another program holds is waited for until `ms` from now
// in all; 0 goes back to the short wait of every read and write.
void setzeFrist(Speicher& s, int ms);
// Lets `db` wait for a lock until the deadline `s.frist`.
void fristAnwenden(Speicher& s, sqlite3* db);

// What this process knows of a collection's document; the store's text read
// when nothing newer is known. A read that fails keeps what was read before;
// a document never read makes the store read-only for the run, so that no
// default is written over it.
SpeicherDokument& dokument(const Sammlung& sa);

// Writes every pending document in one transaction; true when nothing is
// left pending. `sofort` ignores the pause after a failed write; `loggen`
// tells the connection log about kept unreadable documents.
bool schreibeAusstehende(Speicher& s, bool sofort, bool loggen);

// Reads the changes an earlier run kept aside, and writes them if it can.
void holeZurueckgelegte(Speicher& s);
