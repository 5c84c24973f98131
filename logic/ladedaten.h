#pragma once

#include <qcoro/qcorotask.h>
#include <QString>
#include <QStringList>
#include <optional>

#include "jsonleser.h"

class ServerVerbindung;

// Keys that server use reads from the server first, in this order.
extern const QStringList listeBongo;

// True when server use is on and a server access exists in this build.
bool serverBenutzt();

// Loads the record of the key into the registry; an unknown key changes nothing.
QCoro::Task<> ladeDaten(QString key);
QCoro::Task<> ladeEinzelne(QString key, bool serverGelesen, std::optional<Json> dokument);
QCoro::Task<std::optional<Json>> ladeMongoDaten(ServerVerbindung& verbindung, QString key);
QCoro::Task<> ladeAutodaten();
QCoro::Task<> ladeDatenHoleAutodaten();

// Queries battery, odometer, position and climate from the cloud, each on a
// fresh client, and stores what arrived. A failed battery query ends the run.
QCoro::Task<> holeAutodaten();
