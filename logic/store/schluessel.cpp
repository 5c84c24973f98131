/*
 * Builds the table that ties each key to its text, its collection and the functions that move its
 * record between registry, local store and server. slotEintrag and autoEintrag differ in where the
 * record sits in the registry: each describes that place by a pair Holen and Setzen and passes it
 * to eintrag, which makes the row's functions from it. zeile finds a row by index, zeileVon and
 * schluesselAusText by searching the rows.
 */
#include "store/schluessel.h"

#include <array>
#include <string_view>

#include "state/globals.h"

namespace {

// Collection and accessors are template parameters, so the lambdas below capture nothing and
// convert to the plain function pointers of SchluesselZeile.
template <class T, const Sammlung& S, class Holen, class Setzen>
constexpr SchluesselZeile eintrag(Schluessel key, const char* text, bool serverSchreiben,
                                  bool speicherbar) {
    return SchluesselZeile{
        key,
        text,
        &S,
        serverSchreiben,
        speicherbar,
        [] { Setzen{}(DBservice::lies<T>(S)); },
        [](const Json& dokument) {
            T r = ausDokument<T>(dokument);
            // Must come before Setzen, which moves r away.
            DBservice::schreibe(S, r);
            Setzen{}(std::move(r));
        },
        [] { DBservice::schreibe(S, Holen{}()); },
        [] { return Holen{}().toJson(); },
        &lesartVon<T>,
    };
}

// A record in its own slot: a load puts a new object there, so that objects
// handed out earlier keep their identity.
template <class T, const Sammlung& S, globals::Slot<T>* Ort>
constexpr SchluesselZeile slotEintrag(Schluessel key, const char* text, bool serverSchreiben,
                                      bool speicherbar = true) {
    // Looks into the slot at each call, so a save takes the object that is there at that moment,
    // not one from an earlier load.
    struct Holen {
        const T& operator()() const { return **Ort; }
    };
    struct Setzen {
        void operator()(T r) const { Ort->set(std::move(r)); }
    };
    return eintrag<T, S, Holen, Setzen>(key, text, serverSchreiben, speicherbar);
}

// A member of AutoInfos: a load replaces the member inside the same aggregate.
template <class T, const Sammlung& S, T AutoInfos::*Ort>
constexpr SchluesselZeile autoEintrag(Schluessel key, const char* text) {
    struct Holen {
        const T& operator()() const { return (*globals::autoInfos).*Ort; }
    };
    struct Setzen {
        void operator()(T r) const { (*globals::autoInfos).*Ort = std::move(r); }
    };
    // All records of AutoInfos are written to the server and can be saved by key, hence the two
    // fixed flags.
    return eintrag<T, S, Holen, Setzen>(key, text, true, true);
}

using S = Schluessel;
namespace d = sammlungen;

// In the order of the enumeration.
const std::array<SchluesselZeile, 14> tabelle{
    slotEintrag<Config, d::ConfigDB, &globals::config>(S::config, "config", true),
    slotEintrag<LadeKlimaKonfig, d::LadeKlimaKonfigDB, &globals::ladeKlimaKonfig>(
        S::ladeKlimaKonfig, "ladeKlimaKonfig", true),
    slotEintrag<DaciaAnmeldedaten, d::DaciaAnmeldedatenDB, &globals::daciaAnmeldedaten>(
        S::daciaAnmeldedaten, "daciaAnmeldedaten", true),
    slotEintrag<Arbeitsdaten, d::ArbeitsdatenDB, &globals::arbeitsdaten>(S::arbeitsdaten,
                                                                         "arbeitsdaten", false),
    slotEintrag<ConfigProxyServer, d::ConfigServerDB, &globals::configProxyServer>(
        S::proxydaten, "proxydaten", true),
    slotEintrag<Extern, d::ExternDB, &globals::extern_>(S::extern_, "extern", true),
    slotEintrag<Logging, d::LoggingDB, &globals::logging>(S::logging, "logging", false),
    slotEintrag<Statistik, d::StatistikDB, &globals::statistik>(S::statistik, "statistik", false),
    slotEintrag<LokaleDaten, d::LokaleDatenDB, &globals::lokaleDaten>(S::lokaleDaten, "lokaleDaten",
                                                                      false, false),
    autoEintrag<BatteryStatus, d::BatteryStatusDB, &AutoInfos::batteryStatus>(S::batteryStatus,
                                                                              "batteryStatus"),
    autoEintrag<Cockpit, d::CockpitDB, &AutoInfos::cockpit>(S::cockpit, "cockpit"),
    autoEintrag<Location, d::LocationDB, &AutoInfos::location>(S::location, "location"),
    autoEintrag<HvacStatus, d::HvacStatusDB, &AutoInfos::hvacStatus>(S::hvacStatus, "hvacStatus"),
    SchluesselZeile{S::dropMongoLogging, "dropMongoLogging", nullptr, false, false, nullptr,
                    nullptr, nullptr, nullptr, nullptr},
};

}  // namespace

// The key's number is the index, so a row must stand where its key stands in the enumeration:
// ladeKlimaKonfig is 1 and finds the second row. A new key needs its row at the same position.
const SchluesselZeile& zeile(Schluessel key) {
    return tabelle[size_t(key)];
}

const SchluesselZeile* zeileVon(const Sammlung& sammlung) {
    for (const SchluesselZeile& z : tabelle) {
        // The row of dropMongoLogging has no collection, so null is tested first. Names are
        // compared by content, so a copy of a Sammlung finds its row too.
        if (z.sammlung != nullptr && std::string_view(z.sammlung->name) == sammlung.name) {
            return &z;
        }
    }
    return nullptr;
}

// The result also names the server collection in speicherDaten, so changing a text in the table
// changes where a record is saved.
QString text(Schluessel key) {
    return QString::fromLatin1(zeile(key).text);
}

// The match is exact, including case: "extern" gives extern_, while "Extern" and "extern_" give
// none.
std::optional<Schluessel> schluesselAusText(const QString& t) {
    for (const SchluesselZeile& z : tabelle) {
        if (t == QLatin1String(z.text)) {
            return z.key;
        }
    }
    return std::nullopt;
}
