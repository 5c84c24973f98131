#pragma once

#include <qcoro/qcorotask.h>
#include <QString>
#include <optional>
#include <stdexcept>
#include <string>

#include "arbeitsdaten.h"
#include "batterystatus.h"
#include "cockpit.h"
#include "config.h"
#include "configproxyserver.h"
#include "daciaanmeldedaten.h"
#include "extern.h"
#include "hvac_status.h"
#include "ladeklimakonfig.h"
#include "location.h"
#include "logging.h"
#include "lokaleDaten.h"
#include "statistik.h"

struct sqlite3;

// A failure of the local store. It is not caught on the way: it reaches the
// caller of the load or save that caused it.
struct SpeicherFehler : std::runtime_error {
    using std::runtime_error::runtime_error;
};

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
    DBservice();

    // The shared handle; opens the store on the first call of a run (or when
    // the documents directory has changed, as between tests).
    static sqlite3* openDB();
    static int oeffnungen();  // how many times the store was really opened
    static void schliessen();
    static QString dateiPfad();

    QCoro::Task<> saveConfigDB(const Config& r);
    QCoro::Task<Config> loadConfigDB();
    QCoro::Task<> saveConfigProxyServer(const ConfigProxyServer& r);
    QCoro::Task<ConfigProxyServer> loadConfigProxyServer();
    QCoro::Task<> saveDaciaAnmeldedatenDB(const DaciaAnmeldedaten& r);
    QCoro::Task<DaciaAnmeldedaten> loadDaciaAnmeldedatenDB();
    QCoro::Task<> saveBatteryStatus(const BatteryStatus& r);
    QCoro::Task<BatteryStatus> loadBatteryStatus();
    QCoro::Task<> saveCockpit(const Cockpit& r);
    QCoro::Task<Cockpit> loadCockpit();
    QCoro::Task<> saveLocation(const Location& r);
    QCoro::Task<Location> loadLocation();
    QCoro::Task<> saveHvacStatus(const HvacStatus& r);
    QCoro::Task<HvacStatus> loadHvacStatus();
    QCoro::Task<> saveArbeitsdaten(const Arbeitsdaten& r);
    QCoro::Task<Arbeitsdaten> loadArbeitsdaten();
    QCoro::Task<> saveLadeKlimaKonfigdaten(const LadeKlimaKonfig& r);
    QCoro::Task<LadeKlimaKonfig> loadLadeKlimaKonfigdaten();
    QCoro::Task<> saveLogging(const Logging& r);
    QCoro::Task<Logging> loadLogging();
    QCoro::Task<> saveLokaleDaten(const LokaleDaten& r);
    QCoro::Task<LokaleDaten> loadLokaleDaten();
    QCoro::Task<> saveExtern(const Extern& r);
    QCoro::Task<Extern> loadExtern();
    QCoro::Task<> saveStatistik(const Statistik& r);
    QCoro::Task<Statistik> loadStatistik();

    // The raw document text of a collection, if there is one.
    static std::optional<std::string> leseText(const Sammlung& s);
    static void schreibeText(const Sammlung& s, const std::string& text);

    // A record from its collection: the stored document through the record's
    // reader, or the record's defaults when there is none.
    template <class T>
    static T lies(const Sammlung& s) {
        const auto text = leseText(s);
        if (!text) {
            return T::create();
        }
        // Only our own saves write here; a text that is not JSON reads as the defaults.
        return ausDokument<T>(Json::parse(*text, nullptr, false));
    }
    template <class T>
    static void schreibe(const Sammlung& s, const T& r) {
        schreibeText(s, r.toJson().dump());
    }

  private:
    sqlite3* db;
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
