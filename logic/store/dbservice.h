#pragma once

#include <QString>
#include <optional>
#include <string>

#include "core/fehler.h"
#include "core/json.h"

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

// One collection of the local store: a table with the document key `id` and
// one text column holding the record's JSON.
struct Sammlung {
    const char* name;
    const char* spalte;
};

// The only code that touches the local store: one SQLite file
// "kelvaro.sqlite" in the documents directory, readable by its owner alone,
// opened once per process and shared by every DBservice object.
class DBservice {
  public:
    // The shared handle; opens the store on the first call of a run (or when
    // the documents directory has changed, as between tests).
    static sqlite3* openDB();
    static int oeffnungen();  // how many times the store was really opened
    static void schliessen();
    static QString dateiPfad();

    // The raw document text of a collection, if there is one.
    static std::optional<std::string> leseText(const Sammlung& s);
    static void schreibeText(const Sammlung& s, const std::string& text);

    // A record from its collection: the stored document through the record's
    // reader, or the record's defaults when there is none or it cannot be read.
    template <class T>
    static T lies(const Sammlung& s) {
        const auto text = leseText(s);
        if (!text) {
            return T::create();
        }
        const auto dokument = liesJson(*text);
        return dokument ? ausDokument<T>(*dokument) : T::create();
    }
    template <class T>
    static void schreibe(const Sammlung& s, const T& r) {
        schreibeText(s, r.toJson().dump());
    }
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
inline constexpr Sammlung alle[] = {
    ConfigDB,  AutoInfosDB,   ConfigServerDB, DaciaAnmeldedatenDB, BatteryStatusDB,
    CockpitDB, LocationDB,    HvacStatusDB,   ArbeitsdatenDB,      LadeKlimaKonfigDB,
    LoggingDB, LokaleDatenDB, ExternDB,       StatistikDB};
}  // namespace sammlungen
