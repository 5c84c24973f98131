#pragma once

#include <qcoro/qcorotask.h>
#include "store/schluessel.h"

// Copies the server's document of one key into the registry and the local
// store, whether or not server use reads that key; the log is merged. When
// the server cannot be opened, nothing changes (the open has logged why).
QCoro::Task<> ladeVonMongoDatenAlles(Schluessel key);

// Pairs this installation with the account of the registry's server settings:
// takes over the first installation's records, its server settings with
// deleteServerLog off, and then the vehicle data.
QCoro::Task<> copyMongoLokal();
