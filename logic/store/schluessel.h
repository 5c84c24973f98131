#pragma once

#include <QString>
#include <optional>

#include "store/dbservice.h"

// The keys by which records are loaded and saved. The text form ("config",
// "extern", ...) is used only where text is required: server collection
// names, log lines and the entry points that take a key as text.
enum class Schluessel {
    config,
    ladeKlimaKonfig,
    daciaAnmeldedaten,
    arbeitsdaten,
    proxydaten,
    extern_,
    logging,
    statistik,
    lokaleDaten,
    batteryStatus,
    cockpit,
    location,
    hvacStatus,
    dropMongoLogging,  // a save key only: empties the server's log
};

// One row of the key table: where a record lives and how it moves between
// the registry, the local store and the server.
struct SchluesselZeile {
    Schluessel key;
    const char* text;
    const Sammlung* sammlung;        // null for dropMongoLogging
    bool serverSchreiben;            // a save goes to the server too
    bool speicherbar;                // "lokaleDaten" is loaded but never saved by key
    void (*ladeLokal)();             // registry <- local store
    void (*vomServer)(const Json&);  // registry <- server document, mirrored locally
    void (*speichereLokal)();        // registry -> local store
    Json (*alsJson)();               // the registry's record
    const Lesart& (*lesart)();       // how the store reads the record
};

const SchluesselZeile& zeile(Schluessel key);
// The row of a collection; null for a collection no key names.
const SchluesselZeile* zeileVon(const Sammlung& sammlung);
QString text(Schluessel key);
// The key of a text, or none for a text that names no key.
std::optional<Schluessel> schluesselAusText(const QString& text);
