/*
 * Maps text keys to entries that bundle a collection with functions to load, accept, write and
 * serialise its record. eintrag builds such an entry from a getter and a setter; slotEintrag
 * supplies these for a global slot and autoEintrag for a member of AutoInfos. schluessel looks
 * entries up in a table built on its first call.
 */
#include "schluessel.h"

#include <vector>

#include "globals.h"

namespace {

// The entry keeps the address of s and its functions capture s by reference, so the collection
// must outlive the table. get and set are copied into the functions.
template <class T, class Get, class Set>
Schluessel eintrag(const char* key, const Sammlung& s, bool serverSchreiben, Get get, Set set) {
    return Schluessel{
        QString::fromLatin1(key),
        &s,
        serverSchreiben,
        true,
        [&s, set] { set(DBservice::lies<T>(s)); },
        [&s, set](const Json& dokument) {
            T r = ausDokument<T>(dokument);
            // Written before the move, which may leave r empty. If converting or writing throws,
            // the value in memory stays as it was.
            DBservice::schreibe(s, r);
            set(std::move(r));
        },
        [&s, get] { DBservice::schreibe(s, get()); },
        [get] { return get().toJson(); },
    };
}

// The slot is captured by reference and dereferenced on each call, so the getter sees the object
// that a later set put in place.
template <class T>
Schluessel slotEintrag(const char* key, const Sammlung& s, bool serverSchreiben,
                       globals::Slot<T>& slot) {
    return eintrag<T>(
        key, s, serverSchreiben, [&slot]() -> const T& { return *slot; },
        [&slot](T r) { slot.set(std::move(r)); });
}

// A member of AutoInfos: a load replaces the member inside the same aggregate.
template <class T>
Schluessel autoEintrag(const char* key, const Sammlung& s, T AutoInfos::*member) {
    // Goes through globals::autoInfos on each call instead of keeping a pointer to the member, so
    // it follows the aggregate held there at that moment.
    return eintrag<T>(
        key, s, true, [member]() -> const T& { return (*globals::autoInfos).*member; },
        [member](T r) { (*globals::autoInfos).*member = std::move(r); });
}

std::vector<Schluessel> tabelle() {
    namespace d = sammlungen;
    std::vector<Schluessel> t{
        slotEintrag("config", d::ConfigDB, true, globals::config),
        slotEintrag("ladeKlimaKonfig", d::LadeKlimaKonfigDB, true, globals::ladeKlimaKonfig),
        slotEintrag("daciaAnmeldedaten", d::DaciaAnmeldedatenDB, true, globals::daciaAnmeldedaten),
        slotEintrag("arbeitsdaten", d::ArbeitsdatenDB, false, globals::arbeitsdaten),
        slotEintrag("proxydaten", d::ConfigServerDB, true, globals::configProxyServer),
        slotEintrag("extern", d::ExternDB, true, globals::extern_),
        slotEintrag("logging", d::LoggingDB, false, globals::logging),
        slotEintrag("statistik", d::StatistikDB, false, globals::statistik),
        slotEintrag("lokaleDaten", d::LokaleDatenDB, false, globals::lokaleDaten),
        autoEintrag("batteryStatus", d::BatteryStatusDB, &AutoInfos::batteryStatus),
        autoEintrag("cockpit", d::CockpitDB, &AutoInfos::cockpit),
        autoEintrag("location", d::LocationDB, &AutoInfos::location),
        autoEintrag("hvacStatus", d::HvacStatusDB, &AutoInfos::hvacStatus),
    };
    // Index 8 is "lokaleDaten", counted from 0. Adding, removing or moving an entry before it
    // means this index has to change too.
    t[8].speicherbar = false;
    return t;
}

}  // namespace

// Returns null for an unknown key; the comparison is case-sensitive. The table is not changed
// after it is built, so returned pointers stay valid until program shutdown.
const Schluessel* schluessel(const QString& key) {
    static const std::vector<Schluessel> t = tabelle();
    for (const Schluessel& s : t) {
        if (s.key == key) {
            return &s;
        }
    }
    return nullptr;
}
