#pragma once

#include <QString>
#include <functional>

#include "dbservice.h"

// One row of the key table: where a record lives and how it moves between
// the registry, the local store and the server.
struct Schluessel {
    QString key;
    const Sammlung* sammlung;
    bool serverSchreiben;
    bool speicherbar;                            // "lokaleDaten" has no save key
    std::function<void()> ladeLokal;             // registry <- local store
    std::function<void(const Json&)> vomServer;  // registry <- server document, mirrored locally
    std::function<void()> speichereLokal;        // registry -> local store
    std::function<Json()> alsJson;               // the registry's record
};

// The entry of a key, or null for a key that is not in the table.
const Schluessel* schluessel(const QString& key);
