/*
 * Keeps JSON documents in an SQLite store, with a cached state for each collection. Reads go
 * through dokument, which opens the store and reads again what another connection may have
 * changed. Saves go through schreibeNeu, which marks the new text as pending and tries to write it
 * at once. schreibeAusstehende writes pending texts in one transaction; after a failure they stay
 * pending and still count as the current text. What is pending at schliessen goes into a file
 * beside the store, and holeZurueckgelegte takes it up again, to be written only over the text it
 * was based on.
 */
#include "store/dbservice.h"

#include <sqlite3.h>
#include <QFileInfo>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string_view>
#include <utility>
#include <vector>

#include "core/async.h"
#include "core/ausgabe.h"
#include "core/clock.h"
#include "core/laufzeit.h"
#include "store/aenderungsdatei.h"
#include "store/logeintrag.h"
#include "store/schluessel.h"
#include "store/speicher.h"

// Created on first use and owned by the process runtime, so the reference is good only until the
// runtime lets go of the store.
Speicher& speicher() {
    auto& s = laufzeit().speicher;
    if (!s) {
        s = std::make_shared<Speicher>();
    }
    return *s;
}

void speicherHinweis(Speicher& s, const QString& text) {
    diagnose(text);
    s.hinweise.append(text);
    // Bounded: a store that keeps failing does not grow the list.
    while (s.hinweise.size() > 50) {
        s.hinweise.removeFirst();
    }
}

namespace {

// Reaching the good state is itself an event, speicherWiederGut, because setzeZustand reports
// changes of state and a change to good ends a disturbance.
Ereignis ereignisVon(SpeicherZustand z) {
    switch (z) {
        case SpeicherZustand::gesperrt:
            return Ereignis::speicherGesperrt;
        case SpeicherZustand::voll:
            return Ereignis::speicherVoll;
        case SpeicherZustand::nurLesbar:
            return Ereignis::speicherNurLesbar;
        case SpeicherZustand::fehler:
            return Ereignis::speicherFehler;
        case SpeicherZustand::gut:
            break;
    }
    return Ereignis::speicherWiederGut;
}

// SQLite calls this when it meets a lock: 1 asks it to try again, 0 makes the waiting call fail as
// busy. The deadline is read anew each time, so moving s->frist takes effect at the next call.
int warteAufFrist(void* speicher, int) {
    const auto* s = static_cast<const Speicher*>(speicher);
    if (std::chrono::steady_clock::now() >= s->frist) {
        return 0;
    }
    sqlite3_sleep(10);
    return 1;
}

}  // namespace

// An unchanged state returns early, so a failure that repeats sends one event and keeps the text
// of its first report. While the store closes, the state still changes but no event goes out.
void setzeZustand(Speicher& s, SpeicherZustand neu, const QString& text) {
    if (neu == s.zustand) {
        return;
    }
    s.zustand = neu;
    s.zustandText = text;
    if (!s.schliesst) {
        melde(ereignisVon(neu), text);
    }
}

// A positive ms sets one deadline shared by the statements that follow: with 2000, several locked
// statements wait about two seconds together, not two seconds each. Zero or less goes back to the
// timeout for each single wait. A connection has one busy handler, so either call replaces the
// other.
void setzeFrist(Speicher& s, int ms) {
    if (s.db == nullptr) {
        return;
    }
    if (ms <= 0) {
        sqlite3_busy_timeout(s.db, speicherWartezeitMs);
        return;
    }
    s.frist = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    fristAnwenden(s, s.db);
}

// The handler keeps the address of s, so s must outlive its use by this connection.
void fristAnwenden(Speicher& s, sqlite3* db) {
    sqlite3_busy_handler(db, warteAufFrist, &s);
}

namespace {

// A prepared statement of the open store, ready to bind and step; `Fertig`
// puts it back for the next use. Null when it cannot be prepared: a table
// that a store we cannot write lacks.
sqlite3_stmt* anweisung(Speicher& s, const std::string& sql) {
    const auto it = s.anweisungen.find(sql);
    if (it != s.anweisungen.end()) {
        return it->second;
    }
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v3(s.db, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &st, nullptr) !=
        SQLITE_OK) {
        sqlite3_finalize(st);
        return nullptr;
    }
    // A failed prepare is not kept, so a table that appears later is found at the next use.
    s.anweisungen.emplace(sql, st);
    return st;
}

// Must run on each way out: the reset ends the statement's read, and clearing the bindings drops
// pointers to the caller's buffers, which are bound without a copy.
struct Fertig {
    sqlite3_stmt* st;
    ~Fertig() {
        sqlite3_reset(st);
        sqlite3_clear_bindings(st);
    }
};

// Runs a statement without result rows; SQLITE_OK when it did.
int schritt(Speicher& s, const std::string& sql) {
    sqlite3_stmt* st = anweisung(s, sql);
    if (st == nullptr) {
        // Returning SQLITE_OK here would report a statement that did not run as done.
        return sqlite3_errcode(s.db) == SQLITE_OK ? SQLITE_ERROR : sqlite3_errcode(s.db);
    }
    const Fertig fertig{st};
    const int rc = sqlite3_step(st);
    return rc == SQLITE_DONE || rc == SQLITE_ROW ? SQLITE_OK : rc;
}

// The statement texts are built from our own constant names only.
std::string auswahl(const Sammlung& s) {
    return std::string("SELECT ") + s.spalte + " FROM " + s.name + " WHERE id = 1";
}

// JSON text cannot carry an infinite number: the encoder writes null.
bool endlich(const Json& j) {
    if (j.is_number_float()) {
        return std::isfinite(j.get<double>());
    }
    if (j.is_structured()) {
        for (const Json& e : j) {
            if (!endlich(e)) {
                return false;
            }
        }
    }
    return true;
}

// Another connection has written since this one last looked: what was read
// may be stale and is read again at its next use. Texts not yet written still
// win. When the version cannot be read now (a lock), what was read stays.
void pruefeVersion(Speicher& s) {
    sqlite3_stmt* st = anweisung(s, "PRAGMA data_version");
    long long version = -1;
    if (st != nullptr) {
        const Fertig fertig{st};
        if (sqlite3_step(st) == SQLITE_ROW) {
            version = sqlite3_column_int64(st, 0);
        }
    }
    if (version == -1 || version == s.datenVersion) {
        return;
    }
    for (auto& [name, d] : s.dokumente) {
        d.bekannt = false;
        if (d.ausstehend) {
            d.lesbar.reset();  // of the stored text, which may be another now
        }
    }
    s.datenVersion = version;
}

struct Gelesen {
    int rc = SQLITE_OK;               // anything else: the read failed
    std::optional<std::string> text;  // none: no document
};

// The stored text as it is now. A table the store lacks, or one of another
// shape, holds no document; a lock or an I/O error is a read that failed.
Gelesen liesGespeichert(Speicher& s, const Sammlung& sa) {
    sqlite3_stmt* st = anweisung(s, auswahl(sa));
    if (st == nullptr) {
        const int rc = sqlite3_errcode(s.db);
        return {(rc & 0xff) == SQLITE_ERROR ? SQLITE_OK : rc, std::nullopt};
    }
    const Fertig fertig{st};
    const int rc = sqlite3_step(st);
    if (rc == SQLITE_ROW) {
        const auto* z = sqlite3_column_text(st, 0);
        return {SQLITE_OK, z ? std::string(reinterpret_cast<const char*>(z),
                                           size_t(sqlite3_column_bytes(st, 0)))
                             : std::string()};
    }
    return {rc == SQLITE_DONE ? SQLITE_OK : rc, std::nullopt};
}

// A document this run could not read even once: whatever the run does with
// it comes from defaults and must never be written over the stored one.
void unlesbarFuerDiesenLauf(Speicher& s, const Sammlung& sa, int rc) {
    // Set even when the run is already read-only: schliessen uses it to mark the bases of this
    // run's changes as unknown.
    s.lesefehler = true;
    if (s.nurLesbar) {
        return;
    }
    s.nurLesbar = true;
    speicherHinweis(
        s, QStringLiteral("Der Speicher %1 ist von einem anderen Programm gesperrt oder nicht "
                          "lesbar (%2: %3). Kelvaro läuft ohne die Daten, die es nicht lesen "
                          "konnte, und schreibt in diesem Lauf nichts in den Speicher.")
               .arg(s.pfad, QLatin1String(sa.name), QString::fromUtf8(sqlite3_errstr(rc))));
    setzeZustand(s, SpeicherZustand::nurLesbar, s.pfad);
}

}  // namespace

// Gives the state of one collection, brought up to date first. A known or pending document is
// returned without a read. If a read fails, a document read earlier keeps its old content, while
// one that was not read before makes the whole run read-only.
SpeicherDokument& dokument(const Sammlung& sa) {
    DBservice::openDB();
    Speicher& s = speicher();
    pruefeVersion(s);
    SpeicherDokument& d = s.dokumente[sa.name];
    d.sammlung = sa;
    if (!d.bekannt && !d.ausstehend) {
        Gelesen g = liesGespeichert(s, sa);
        if (g.rc != SQLITE_OK) {
            if (!d.gelesen) {
                unlesbarFuerDiesenLauf(s, sa, g.rc);
            }
            return d;  // what was read before, if anything
        }
        // When another program changed a different collection, this text is the same as before,
        // and the parsed record stays instead of being built again.
        if (!d.gelesen || d.gespeichert != g.text) {
            d.lesbar.reset();
            d.json.reset();
            d.datensatz.reset();
        }
        d.gespeichert = std::move(g.text);
        d.bekannt = true;
        d.gelesen = true;
    }
    return d;
}

namespace {

// Keeps the pending texts as they are and only sets when the next ordinary save may try again,
// what the state is and what the user is told.
void fehlgeschlagen(Speicher& s, int rc) {
    s.naechsterVersuch = jetzt().addMSecs(speicherWiederholungMs);
    SpeicherZustand neu = SpeicherZustand::fehler;
    QString text;
    // The low byte is the primary code, so extended codes fall into the same case:
    // SQLITE_BUSY_SNAPSHOT, 517, gives 5, which is SQLITE_BUSY.
    switch (rc & 0xff) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            neu = SpeicherZustand::gesperrt;
            text = QStringLiteral(
                "Der Speicher ist von einem anderen Programm gesperrt. "
                "Änderungen werden zurückgehalten und später geschrieben.");
            break;
        case SQLITE_FULL:
            neu = SpeicherZustand::voll;
            text = QStringLiteral(
                "Der Speicher ist voll. Änderungen werden zurückgehalten und "
                "geschrieben, sobald wieder Platz ist.");
            // The journal gives back what it holds.
            sqlite3_wal_checkpoint_v2(s.db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
            break;
        default:
            text = QStringLiteral(
                       "Speichern fehlgeschlagen (%1). Änderungen werden "
                       "zurückgehalten und später geschrieben.")
                       .arg(QString::fromUtf8(sqlite3_errstr(rc)));
            break;
    }
    // Compared before setzeZustand changes it: a lock met at ten retries in a row gives one
    // notice, a lock followed by a full disk gives two.
    if (neu != s.zustand) {
        speicherHinweis(s, text);
        setzeZustand(s, neu,
                     neu == SpeicherZustand::fehler
                         ? s.pfad + QStringLiteral(": ") + QString::fromUtf8(sqlite3_errstr(rc))
                         : s.pfad);
    }
}

// In the open write transaction: keeps the stored text if the record's reader
// cannot read it without loss, before it is overwritten.
int sichereUnlesbares(Speicher& s, SpeicherDokument& d, const std::string& zeit, bool& gesichert) {
    sqlite3_stmt* st = anweisung(s, auswahl(d.sammlung));
    if (st == nullptr) {
        return SQLITE_OK;
    }
    std::optional<std::string> text;
    {
        // The inner block resets the SELECT before the INSERT runs; the text is copied because the
        // column's memory does not survive the reset.
        const Fertig fertig{st};
        const int rc = sqlite3_step(st);
        if (rc == SQLITE_ROW) {
            const auto* z = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
            text = std::string(z ? z : "", size_t(sqlite3_column_bytes(st, 0)));
        } else if (rc != SQLITE_DONE) {
            return rc;
        }
    }
    if (!text) {
        return SQLITE_OK;
    }
    bool vollstaendig = false;
    // A text that is not JSON at all leaves vollstaendig false and is therefore kept too.
    if (const auto dok = liesJson(*text)) {
        d.lesart->lesen(*dok, true, vollstaendig);
    }
    if (vollstaendig) {
        return SQLITE_OK;
    }
    sqlite3_stmt* ein = anweisung(s, std::string("INSERT INTO ") + sammlungen::UnlesbareDokumente +
                                         " (sammlung, zeit, text) VALUES (?, ?, ?)");
    if (ein == nullptr) {
        return sqlite3_errcode(s.db);
    }
    const Fertig fertig{ein};
    // SQLITE_STATIC makes no copy, so the buffers must live through the step; fertig is destroyed
    // before text and clears the bindings in time.
    sqlite3_bind_text(ein, 1, d.sammlung.name, -1, SQLITE_STATIC);
    sqlite3_bind_text(ein, 2, zeit.data(), int(zeit.size()), SQLITE_STATIC);
    sqlite3_bind_text(ein, 3, text->data(), int(text->size()), SQLITE_STATIC);
    const int rc = sqlite3_step(ein);
    if (rc != SQLITE_DONE) {
        return rc;
    }
    gesichert = true;
    return SQLITE_OK;
}

// Needs d.ausstehend to be set and the caller's transaction to be open. A collection is one row
// with id 1, so REPLACE overwrites the former document.
int schreibeDokument(Speicher& s, const SpeicherDokument& d) {
    sqlite3_stmt* st = anweisung(s, std::string("INSERT OR REPLACE INTO ") + d.sammlung.name +
                                        " (id, " + d.sammlung.spalte + ") VALUES (1, ?)");
    if (st == nullptr) {
        return sqlite3_errcode(s.db);
    }
    const Fertig fertig{st};
    sqlite3_bind_text(st, 1, d.ausstehend->data(), int(d.ausstehend->size()), SQLITE_STATIC);
    const int rc = sqlite3_step(st);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// Changes of an earlier run that must not be written: into a file of their
// own, for the user. False when that file could not be written.
bool legeAbgelehnteBeiseite(Speicher& s, const std::vector<ZurueckgelegteAenderung>& abgelehnt) {
    if (abgelehnt.empty()) {
        return true;
    }
    const QString datei = aenderungsdatei::beiseitePfad(s.pfad, jetzt());
    QStringList namen;
    for (const ZurueckgelegteAenderung& a : abgelehnt) {
        namen << QString::fromStdString(a.sammlung);
    }
    if (!aenderungsdatei::schreibe(datei, abgelehnt)) {
        diagnose(QStringLiteral("Zurückgelegte Änderungen an %1 können nicht nach %2 geschrieben "
                                "werden; sie bleiben zurückgelegt.")
                     .arg(namen.join(QStringLiteral(", ")), datei));
        return false;
    }
    speicherHinweis(s, QStringLiteral("Zurückgelegte Änderungen eines früheren Laufs an %1 wurden "
                                      "nicht übernommen: der Speicher hielt da nicht, was jener "
                                      "Lauf kannte. Sie liegen in %2.")
                           .arg(namen.join(QStringLiteral(", ")), datei));
    return true;
}

ZurueckgelegteAenderung alsZurueckgelegt(const std::string& name, const SpeicherDokument& d) {
    return {name, d.basis.bekannt, d.basis.text, *d.ausstehend};
}

// Drops a change that was set aside. The parsed forms were made from that text and must go with
// it, or lade would go on returning the rejected record.
void nichtMehrAusstehend(SpeicherDokument& d) {
    d.ausstehend.reset();
    d.ausFrueheremLauf = false;
    d.basis = {};
    d.json.reset();
    d.datensatz.reset();
    d.bekannt = false;  // the next use reads the store
}

// Once every change of an earlier run is written or set aside, its file goes.
void entferneErledigteDatei(Speicher& s) {
    for (const auto& [name, d] : s.dokumente) {
        if (d.ausstehend && d.ausFrueheremLauf) {
            return;
        }
    }
    const QString datei = aenderungsdatei::pfad(s.pfad);
    if (QFileInfo::exists(datei)) {
        std::remove(QFile::encodeName(datei).constData());
    }
}

}  // namespace

// Writes the pending texts in one transaction, so a failure leaves them all pending. The result is
// true when none of them is pending any more. sofort ignores the pause after a failed attempt;
// loggen also records backups of unreadable documents in the log, whose own save comes back here,
// so it has to wait until the end.
bool schreibeAusstehende(Speicher& s, bool sofort, bool loggen) {
    std::vector<SpeicherDokument*> offen;
    for (auto& [name, d] : s.dokumente) {
        if (d.ausstehend) {
            offen.push_back(&d);
        }
    }
    if (offen.empty()) {
        return true;
    }
    if (s.nurLesbar) {
        if (s.zustand != SpeicherZustand::nurLesbar) {
            diagnose(QStringLiteral("Nicht gespeichert: der Speicher %1 kann nur gelesen werden.")
                         .arg(s.pfad));
            setzeZustand(s, SpeicherZustand::nurLesbar, s.pfad);
        }
        return false;
    }
    const QDateTime jetztZeit = jetzt();
    // The second condition covers a clock that was set back: one hour back would otherwise block
    // saving for an hour, but a distance above speicherWiederholungMs lets the attempt through.
    if (!sofort && s.naechsterVersuch.isValid() && jetztZeit < s.naechsterVersuch &&
        jetztZeit.msecsTo(s.naechsterVersuch) <= speicherWiederholungMs) {
        return false;
    }
    if (!pruefeSchema(s)) {
        fehlgeschlagen(s, sqlite3_errcode(s.db));
        return false;
    }
    // IMMEDIATE takes the write lock now, so no other program can change a document between the
    // comparison or backup below and the overwrite. If it fails, the loop ends at once and the
    // error is handled after it.
    int rc = schritt(s, "BEGIN IMMEDIATE");
    const std::string zeit = jetztZeit.toString(Qt::ISODateWithMs).toStdString();
    std::vector<QString> gesichert;
    std::vector<SpeicherDokument*> geschrieben;
    std::vector<SpeicherDokument*> abgelehnt;
    for (SpeicherDokument* d : offen) {
        if (rc != SQLITE_OK) {
            break;
        }
        if (d->ausFrueheremLauf) {
            // Only over exactly what that run knew.
            const Gelesen g = liesGespeichert(s, d->sammlung);
            if (g.rc != SQLITE_OK) {
                rc = g.rc;
                break;
            }
            // An empty optional equals only another empty one, so a change based on "no document"
            // is refused once a document exists. The refused change is skipped and the others go
            // on.
            if (!d->basis.bekannt || g.text != d->basis.text) {
                abgelehnt.push_back(d);
                continue;
            }
        }
        // lesbar has three states; unknown is treated like unreadable, so only a text already
        // found readable is overwritten without this check. Without a known reader nothing can be
        // checked.
        if (d->lesart != nullptr && d->lesbar != true) {
            bool ja = false;
            rc = sichereUnlesbares(s, *d, zeit, ja);
            if (ja) {
                gesichert.push_back(QString::fromLatin1(d->sammlung.name));
            }
        }
        if (rc == SQLITE_OK) {
            rc = schreibeDokument(s, *d);
            geschrieben.push_back(d);
        }
    }
    if (rc == SQLITE_OK) {
        rc = schritt(s, "COMMIT");
    }
    if (rc != SQLITE_OK) {
        // Some errors, such as a full disk, can make SQLite roll back by itself, and a failed
        // BEGIN opened nothing; a ROLLBACK would then be an error of its own.
        if (sqlite3_get_autocommit(s.db) == 0) {
            schritt(s, "ROLLBACK");
        }
        fehlgeschlagen(s, rc);
        return false;
    }
    int nachgetragen = 0;
    for (SpeicherDokument* d : geschrieben) {
        nachgetragen += d->ausFrueheremLauf ? 1 : 0;
        // An optional that was moved from still holds a value, so without the reset below the
        // document would go on counting as pending.
        d->gespeichert = std::move(d->ausstehend);
        d->ausstehend.reset();
        d->ausFrueheremLauf = false;
        d->basis = {};
        d->bekannt = true;
        d->gelesen = true;
        d->lesbar = d->ausstehendLesbar ? std::optional<bool>(true) : std::nullopt;
    }
    std::vector<ZurueckgelegteAenderung> beiseite;
    for (const SpeicherDokument* d : abgelehnt) {
        beiseite.push_back(alsZurueckgelegt(d->sammlung.name, *d));
    }
    // Runs after the commit, so a failure here does not undo the accepted writes; the refused
    // changes then stay pending and the final loop returns false.
    if (legeAbgelehnteBeiseite(s, beiseite)) {
        for (SpeicherDokument* d : abgelehnt) {
            nichtMehrAusstehend(*d);
        }
    }
    if (nachgetragen > 0) {
        speicherHinweis(s, QStringLiteral("%1 zurückgelegte Änderung(en) eines früheren Laufs sind "
                                          "jetzt gespeichert.")
                               .arg(nachgetragen));
    }
    entferneErledigteDatei(s);
    s.naechsterVersuch = QDateTime();
    if (s.zustand != SpeicherZustand::gut) {
        if (s.zustand == SpeicherZustand::voll) {
            sqlite3_wal_checkpoint_v2(s.db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
        }
        speicherHinweis(s, QStringLiteral("Der Speicher ist wieder beschreibbar; zurückgehaltene "
                                          "Änderungen sind geschrieben."));
        setzeZustand(s, SpeicherZustand::gut, s.pfad);
    }
    if (loggen) {
        // After the write: the log's own save finds everything in order.
        for (const QString& name : gesichert) {
            ohneWarten(
                insertElement(QStringLiteral("Unlesbares Dokument %1 gesichert in %2")
                                  .arg(name, QLatin1String(sammlungen::UnlesbareDokumente))));
        }
    }
    for (const SpeicherDokument* d : offen) {
        if (d->ausstehend) {
            return false;
        }
    }
    return true;
}

void holeZurueckgelegte(Speicher& s) {
    const QString datei = aenderungsdatei::pfad(s.pfad);
    if (!QFileInfo::exists(datei)) {
        return;
    }
    const auto aenderungen = aenderungsdatei::lies(datei);
    if (!aenderungen) {
        const QString ziel = aenderungsdatei::beiseitePfad(s.pfad, jetzt());
        const bool weg = std::rename(QFile::encodeName(datei).constData(),
                                     QFile::encodeName(ziel).constData()) == 0;
        speicherHinweis(s, QStringLiteral("Die Datei %1 mit zurückgelegten Änderungen ist nicht "
                                          "lesbar%2.")
                               .arg(datei, weg ? QStringLiteral("; sie liegt jetzt unter ") + ziel
                                               : QString()));
        return;
    }
    // A change made without knowing the stored document, or over one that
    // has changed since, is never written.
    std::vector<ZurueckgelegteAenderung> abgelehnt;
    std::vector<std::pair<const Sammlung*, const ZurueckgelegteAenderung*>> zurueck;
    for (const ZurueckgelegteAenderung& a : *aenderungen) {
        const Sammlung* sa = nullptr;
        for (const Sammlung& kandidat : sammlungen::alle) {
            if (a.sammlung == kandidat.name) {
                sa = &kandidat;
            }
        }
        const SpeicherDokument* d = sa != nullptr && a.basisBekannt ? &dokument(*sa) : nullptr;
        // When the document could not be read, the change is taken for now: the comparison is made
        // again under the write lock before anything is written. A collection name that is not in
        // the list is refused.
        if (d == nullptr || (d->gelesen && d->gespeichert != a.basis)) {
            abgelehnt.push_back(a);
        } else {
            zurueck.emplace_back(sa, &a);
        }
    }
    if (!legeAbgelehnteBeiseite(s, abgelehnt)) {
        return;  // all of it waits in its file for the next start
    }
    for (const auto& [sa, a] : zurueck) {
        SpeicherDokument& d = dokument(*sa);
        // From here on the change counts as the current text, even before it is written. It keeps
        // the base from its file, because that is what schreibeAusstehende compares with the
        // store.
        d.ausstehend = a->text;
        d.ausstehendLesbar = false;
        d.basis = {true, a->basis};
        d.ausFrueheremLauf = true;
        const SchluesselZeile* z = zeileVon(*sa);
        d.lesart = z != nullptr ? &z->lesart() : nullptr;
        d.json.reset();
        d.datensatz.reset();
    }
    if (zurueck.empty()) {
        entferneErledigteDatei(s);
    } else if (!schreibeAusstehende(s, true, false)) {
        speicherHinweis(s, QStringLiteral("Zurückgelegte Änderungen eines früheren Laufs (%1) "
                                          "können noch nicht geschrieben werden; sie gelten "
                                          "schon und werden geschrieben, sobald der Speicher "
                                          "es zulässt.")
                               .arg(datei));
    }
}

namespace {

void schreibeNeu(const Sammlung& sa, std::string text, std::optional<Json> json, bool lesbar,
                 const Lesart* lesart, std::shared_ptr<const void> datensatz = nullptr) {
    SpeicherDokument& d = dokument(sa);
    if (lesart != nullptr) {
        d.lesart = lesart;
    }
    // The working data's save is the program's heartbeat: it always writes.
    const bool herzschlag = std::string_view(sa.name) == sammlungen::ArbeitsdatenDB.name;
    // The comparison is with the newest text, pending or stored, so saving the same content twice
    // writes once.
    if (!herzschlag && d.neuester() == text) {
        return;
    }
    // Only the first pending change sets the base. If the store holds A and the saves of B and
    // then C fail, the base stays A and C is pending; taking B as the base would make the next
    // start refuse C.
    if (!d.ausstehend) {
        d.basis = {d.gelesen, d.gespeichert};
    }
    d.ausstehend = std::move(text);
    d.ausstehendLesbar = lesbar;
    d.json = std::move(json);
    d.datensatz = std::move(datensatz);
    // A record may only be passed together with its reader, whose type is kept by address and must
    // stay valid as long as the record is cached.
    d.typ = d.datensatz ? &lesart->typ : nullptr;
    schreibeAusstehende(speicher(), false, true);
}

}  // namespace

Speicher::~Speicher() {
    schliessen();
}

// Tries the pending texts once more, puts the rest into the file and then releases the store. The
// result tells the caller which of the three happened. A second call finds no connection and
// returns gespeichert.
Schlussstand Speicher::schliessen() {
    Schlussstand stand = Schlussstand::gespeichert;
    if (db != nullptr) {
        // Last chance for what is pending: a lock gets a while to go.
        schliesst = true;
        setzeFrist(*this, fristMs);
        schreibeAusstehende(*this, true, false);
        std::vector<ZurueckgelegteAenderung> rest;
        for (const auto& [name, d] : dokumente) {
            if (d.ausstehend) {
                rest.push_back(alsZurueckgelegt(name, d));
                // After a failed read this run may have worked from defaults, so its changes go
                // out without a base and the next start sets them aside. A change from an earlier
                // run keeps the base that run recorded.
                if (lesefehler && !d.ausFrueheremLauf) {
                    rest.back().basisBekannt = false;
                    rest.back().basis.reset();
                }
            }
        }
        if (!rest.empty()) {
            const QString datei = aenderungsdatei::pfad(pfad);
            if (aenderungsdatei::schreibe(datei, rest)) {
                stand = Schlussstand::beiseitegelegt;
                diagnose(QStringLiteral("%1 Änderung(en) konnten nicht in den Speicher geschrieben "
                                        "werden; sie liegen in %2 und werden beim nächsten Start "
                                        "nachgetragen.")
                             .arg(rest.size())
                             .arg(datei));
            } else {
                stand = Schlussstand::verloren;
                diagnose(
                    QStringLiteral("%1 Änderung(en) konnten weder in den Speicher noch nach %2 "
                                   "geschrieben werden und sind verloren.")
                        .arg(rest.size())
                        .arg(datei));
            }
        }
    }
    // Statements have to be finalised first: sqlite3_close_v2 keeps a connection alive while one
    // of them is left.
    for (auto& [sql, st] : anweisungen) {
        sqlite3_finalize(st);
    }
    anweisungen.clear();
    if (db != nullptr) {
        sqlite3_close_v2(db);
        db = nullptr;
    }
    pfad.clear();
    dokumente.clear();
    logZeilen.clear();
    logKodiert.clear();
    logGueltig = false;
    datenVersion = -1;
    schemaFertig = false;
    nurLesbar = false;
    lesefehler = false;
    zustand = SpeicherZustand::gut;
    zustandText.clear();
    naechsterVersuch = QDateTime();
    schliesst = false;
    return stand;
}

// Tells whether reading lost anything: each key and element of dokument must be in gelesen with an
// equal value, while extra keys there do no harm. {"a":1} against {"a":1,"b":0} is true,
// {"a":1,"x":2} against {"a":1} is false. Arrays must match in length and order.
bool bewahrt(const Json& dokument, const Json& gelesen) {
    if (dokument.is_object()) {
        if (!gelesen.is_object()) {
            return false;
        }
        for (auto it = dokument.begin(); it != dokument.end(); ++it) {
            const auto g = gelesen.find(it.key());
            if (g == gelesen.end() || !bewahrt(*it, *g)) {
                return false;
            }
        }
        return true;
    }
    if (dokument.is_array()) {
        if (!gelesen.is_array() || gelesen.size() != dokument.size()) {
            return false;
        }
        for (size_t i = 0; i < dokument.size(); ++i) {
            if (!bewahrt(dokument[i], gelesen[i])) {
                return false;
            }
        }
        return true;
    }
    return endlich(dokument) && dokument == gelesen;
}

std::shared_ptr<const void> DBservice::lade(const Sammlung& sa, const Lesart& lesart) {
    SpeicherDokument& d = dokument(sa);
    d.lesart = &lesart;
    const std::optional<std::string>& text = d.neuester();
    if (!text) {
        return lesart.standard();
    }
    // The cached record has no static type, so it is shared only when it was made for the type
    // that is asked for now; otherwise the text is read again.
    if (d.datensatz && *d.typ == lesart.typ) {
        return d.datensatz;
    }
    // A document as this process's own save built it needs no check.
    const bool eigenes = d.json.has_value();
    std::optional<Json> dok = eigenes ? std::move(d.json) : liesJson(*text);
    d.json.reset();
    bool vollstaendig = false;
    d.datensatz = dok ? lesart.lesen(*dok, !eigenes, vollstaendig) : lesart.standard();
    d.typ = &lesart.typ;
    // lesbar speaks of the stored text. With a change pending, the text just read is a different
    // one and says nothing about it.
    if (!d.ausstehend) {
        d.lesbar = vollstaendig;
    }
    return d.datensatz;
}

void DBservice::speichere(const Sammlung& sa, Json dokument, const Lesart* lesart) {
    std::string text = dokument.dump();
    // Tested before the document is moved away. An infinite number becomes null in the text, so
    // the object would differ from what is stored; it is dropped, and lade parses the text
    // instead.
    const bool lesbar = endlich(dokument);
    schreibeNeu(sa, std::move(text),
                lesbar ? std::optional<Json>(std::move(dokument)) : std::nullopt, lesbar, lesart);
}

void DBservice::schreibe(const Sammlung& sa, const Logging& log) {
    openDB();
    Speicher& s = speicher();
    const QStringList& zeilen = log.verbindungen;
    // Where the lines of the last save begin now: behind the new entries.
    qsizetype vorne = -1;
    for (qsizetype k = 0; k < zeilen.size() && k <= 8 && !s.logZeilen.isEmpty(); ++k) {
        const qsizetype n = std::min(zeilen.size() - k, s.logZeilen.size());
        if (std::equal(zeilen.begin() + k, zeilen.begin() + k + n, s.logZeilen.begin())) {
            vorne = k;
            break;
        }
    }
    std::vector<std::string> kodiert(size_t(zeilen.size()));
    bool gueltig = vorne < 0 || s.logGueltig;
    size_t laenge = 0;
    for (qsizetype i = 0; i < zeilen.size(); ++i) {
        std::string& z = kodiert[size_t(i)];
        if (vorne >= 0 && i >= vorne) {
            z = std::move(s.logKodiert[size_t(i - vorne)]);
        } else {
            z = Json(zeilen[i].toStdString()).dump();
            gueltig = gueltig && zeilen[i].isValidUtf16();
        }
        laenge += z.size() + 1;
    }
    std::string text;
    // The fixed frame around the lines is 26 characters long, so 32 spare ones are enough to build
    // the text without growing it.
    text.reserve(laenge + 32);
    text += R"({"id":1,"verbindungen":[)";
    for (size_t i = 0; i < kodiert.size(); ++i) {
        if (i > 0) {
            text += ',';
        }
        text += kodiert[i];
    }
    text += "]}";
    s.logZeilen = zeilen;
    s.logKodiert = std::move(kodiert);
    s.logGueltig = gueltig;
    // A log reads back as the same lines, unless a line holds a lone surrogate.
    schreibeNeu(sa, std::move(text), std::nullopt, true, &lesartVon<Logging>(),
                gueltig ? std::make_shared<const Logging>(log) : nullptr);
}

std::optional<std::string> DBservice::leseText(const Sammlung& s) {
    return dokument(s).neuester();
}

void DBservice::schreibeText(const Sammlung& s, const std::string& text) {
    // Raw text comes without a parsed form or a reader, so it is marked as not known to be
    // readable, and the next lade has to parse and check it.
    schreibeNeu(s, text, std::nullopt, false, nullptr);
}

bool DBservice::nurLesbar() {
    openDB();
    return speicher().nurLesbar;
}

int DBservice::ausstehend() {
    int n = 0;
    for (const auto& [name, d] : speicher().dokumente) {
        n += d.ausstehend ? 1 : 0;
    }
    return n;
}

bool DBservice::nachholen() {
    openDB();
    // Ignores the pause after a failure, so a call made right after a failed save does try again.
    return schreibeAusstehende(speicher(), true, true);
}

QStringList DBservice::hinweise() {
    return speicher().hinweise;
}

// Reports the current disturbance with the same event and text that setzeZustand sent, for a
// caller that was not listening at the time.
std::optional<DBservice::Stoerung> DBservice::stoerung() {
    const Speicher& s = speicher();
    if (s.zustand == SpeicherZustand::gut) {
        return std::nullopt;
    }
    return Stoerung{ereignisVon(s.zustand), s.zustandText};
}
