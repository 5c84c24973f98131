#pragma once

#include <qcoro/qcorotask.h>
#include <QString>
#include <array>
#include <optional>

#include "core/json.h"
#include "store/schluessel.h"

class ServerVerbindung;

// Keys that server use reads from the server first, in this order.
inline constexpr std::array<Schluessel, 10> listeBongo{
    Schluessel::config,          Schluessel::batteryStatus, Schluessel::cockpit,
    Schluessel::location,        Schluessel::hvacStatus,    Schluessel::logging,
    Schluessel::ladeKlimaKonfig, Schluessel::arbeitsdaten,  Schluessel::extern_,
    Schluessel::statistik};
bool inListeBongo(Schluessel key);

// True when server use is on and a server access exists in this build.
bool serverBenutzt();

// Loads the record of the key into the registry.
QCoro::Task<> ladeDaten(Schluessel key);
// The same for a key given as text; a text that names no key changes nothing.
QCoro::Task<> ladeDaten(QString key);
QCoro::Task<> ladeEinzelne(Schluessel key, bool serverGelesen, std::optional<Json> dokument);
QCoro::Task<std::optional<Json>> ladeMongoDaten(ServerVerbindung& verbindung, Schluessel key);
// The four vehicle records, from the server first with server use on.
QCoro::Task<> ladeAutodaten();
