#pragma once

#include <qcoro/qcorotask.h>
#include <QString>

#include "store/schluessel.h"

// Saves the registry's record of the key: to the local store and, with
// server use on, to the server as the key table says.
QCoro::Task<> speicherDaten(Schluessel key);
// The same for a key given as text; a text that names no key saves nothing.
QCoro::Task<> speicherDaten(QString key);

// Writes the current server settings to the server once more; "ok" or the error text.
QCoro::Task<QString> changeProxy();
