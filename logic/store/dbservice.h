#pragma once

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <string>
#include <typeinfo>

#include "core/ereignis.h"
#include "core/fehler.h"
#include "core/json.h"
#include "records/logging.h"

struct sqlite3;

// A stored record from its document. A stored document never stops the
// program: the climate reader, which fails on an unusable vehicle answer,
// yields its defaults here like every other record.
template <class T>
T ausDokument(const Json& dokument) {
    try {
        return T::fromJson(dokument);
    } catch (const LeseFehler&) {
        return T::create();
    }
}

// How closing the store ended.
enum class Schlussstand {
    gespeichert,     // every change is in the store
    beiseitegelegt,  // changes that could not be written wait in the file beside it
    verloren,        // changes could be neither written nor kept
};

// One collection of the local store: a table with the document key `id` and
// one text column holding the record's JSON.
struct Sammlung {
    const char* name;
    const char* spalte;
};

// Whether a record read from a document keeps everything the document holds:
// every member of `dokument` is in `gelesen` (the record's own JSON) with the
// same value, and no number is one that JSON text cannot carry (1e999).
// False when the reader fell back to its defaults or dropped a value.
bool bewahrt(const Json& dokument, const Json& gelesen);

// How the store reads one record kind, so that its core needs no templates.
struct Lesart {
    const std::type_info& typ;
    std::shared_ptr<const void> (*standard)();
    // The record of a document; with `pruefen`, `vollstaendig` tells whether
    // it keeps all that the document holds.
    std::shared_ptr<const void> (*lesen)(const Json& dokument, bool pruefen, bool& vollstaendig);
};

template <class T>
const Lesart& lesartVon() {
    static const Lesart lesart{
        typeid(T),
        []() -> std::shared_ptr<const void> { return std::make_shared<const T>(T::create()); },
        [](const Json& dokument, bool pruefen, bool& vollstaendig) -> std::shared_ptr<const void> {
            auto r = std::make_shared<const T>(ausDokument<T>(dokument));
            vollstaendig = !pruefen || bewahrt(dokument, r->toJson());
            return r;
        },
    };
    return lesart;
}

// The only code that touches the local store: one SQLite file
// "kelvaro.sqlite" in the documents directory, readable by its owner alone,
// opened once per process and shared by every DBservice object.
//
// What the process last read or wrote is kept: a document that no other
// connection has changed since (PRAGMA data_version) is not read and parsed
// again, and a save of the text the store already holds writes nothing
// (except for the working data, whose save is its heartbeat).
//
// The store keeps the program running whatever state it is in. A file that is
// not a readable database is renamed aside, what still reads of it is copied
// into a fresh store; a table of the wrong shape is renamed aside and made
// anew; a store that can be read but not written is read and used. A lock
// another program holds when the store opens is waited for a few seconds; a
// document that still cannot be read is no missing document: the run then
// writes nothing at all, so that no default goes over a stored record. A save
// never waits on a lock for more than a few milliseconds and never fails
// towards its caller: what cannot be written now (lock, full disk, read-only
// store) stays pending, loads answer from it, and the next save tries again.
// What is still pending at the close goes to a file beside the store, which
// the next open writes in (only over the documents it was made from). Each of
// these is told once on standard error and kept in hinweise() for the window;
// the store's state is an event (Ereignis::speicher...) and stoerung().
//
// No descriptor of the store file or its journal files is ever opened besides
// SQLite's own: closing one would drop the locks SQLite holds, and another
// program (the sqlite3 tool) would take the store for unused and remove its
// journal.
class DBservice {
  public:
    // The shared handle; opens the store on the first call of a run (or when
    // the documents directory has changed, as between tests). A documents
    // directory that cannot be made gives a store in memory that writes nothing.
    static sqlite3* openDB();
    static int oeffnungen();  // how many times the store was really opened
    // Writes what is pending, waiting a few seconds for a lock; what still
    // cannot be written is kept in the file beside the store. Says which.
    static Schlussstand schliessen();
    static QString dateiPfad();

    // The document text of a collection as this process sees it (a pending
    // text included), if there is one.
    static std::optional<std::string> leseText(const Sammlung& s);
    // Puts a text as it is, without checking what it replaces.
    static void schreibeText(const Sammlung& s, const std::string& text);

    // A record from its collection: the stored document through the record's
    // reader, or the record's defaults when there is none or it cannot be
    // read. Always a new object.
    template <class T>
    static T lies(const Sammlung& s) {
        return *std::static_pointer_cast<const T>(lade(s, lesartVon<T>()));
    }
    // Before a document that did not read without loss is overwritten, its
    // text goes to the table UnlesbareDokumente and the log says so.
    template <class T>
    static void schreibe(const Sammlung& s, const T& r) {
        speichere(s, r.toJson(), &lesartVon<T>());
    }
    // The connection log is the one large document, saved at every entry: its
    // text is built from the encodings of the lines kept from the last save,
    // and the record itself is kept for the next load. The same text as the
    // template above.
    static void schreibe(const Sammlung& s, const Logging& log);

    static bool nurLesbar();
    static int ausstehend();  // documents not yet written
    // Tries at once to write what is pending; true when nothing is left.
    static bool nachholen();
    // What the store told the user since start, oldest first.
    static QStringList hinweise();

    // Why the store does not take changes now, with the event that told it;
    // none while it does.
    struct Stoerung {
        Ereignis art;
        QString text;
    };
    static std::optional<Stoerung> stoerung();

  private:
    static std::shared_ptr<const void> lade(const Sammlung& s, const Lesart& lesart);
    static void speichere(const Sammlung& s, Json dokument, const Lesart* lesart);
};

namespace sammlungen {
inline constexpr Sammlung ConfigDB{"ConfigDB", "jsonConfig"};
inline constexpr Sammlung AutoInfosDB{"AutoInfosDB", "jsonAutoInfos"};
inline constexpr Sammlung ConfigServerDB{"ConfigServerDB", "jsonConfigProxyServer"};
inline constexpr Sammlung DaciaAnmeldedatenDB{"DaciaAnmeldedatenDB", "jsonDaciaAnmeldedaten"};
inline constexpr Sammlung BatteryStatusDB{"BatteryStatusDB", "jsonBatteryStatus"};
inline constexpr Sammlung CockpitDB{"CockpitDB", "jsonCockpit"};
inline constexpr Sammlung LocationDB{"LocationDB", "jsonLocation"};
inline constexpr Sammlung HvacStatusDB{"HvacStatusDB", "jsonHvacStatus"};
inline constexpr Sammlung ArbeitsdatenDB{"ArbeitsdatenDB", "jsonArbeitsdaten"};
inline constexpr Sammlung LadeKlimaKonfigDB{"LadeKlimaKonfigDB", "jsonLadeKlimaKonfig"};
inline constexpr Sammlung LoggingDB{"LoggingDB", "jsonLogging"};
inline constexpr Sammlung LokaleDatenDB{"LokaleDatenDB", "jsonLokaleDaten"};
inline constexpr Sammlung ExternDB{"ExternDB", "jsonExtern"};
inline constexpr Sammlung StatistikDB{"StatistikDB", "jsonStatistik"};
// Documents that did not read without loss, kept before a save overwrote them:
// (id, sammlung, zeit, text).
inline constexpr char UnlesbareDokumente[] = "UnlesbareDokumente";
inline constexpr Sammlung alle[] = {
    ConfigDB,  AutoInfosDB,   ConfigServerDB, DaciaAnmeldedatenDB, BatteryStatusDB,
    CockpitDB, LocationDB,    HvacStatusDB,   ArbeitsdatenDB,      LadeKlimaKonfigDB,
    LoggingDB, LokaleDatenDB, ExternDB,       StatistikDB};
}  // namespace sammlungen
