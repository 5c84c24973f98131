#pragma once

#include <qcoro/qcorotask.h>
#include <QString>

// Saves the registry's record of the key: to the local store and, with
// server use on, to the server as the key table says.
QCoro::Task<> speicherDaten(QString key);
inline QCoro::Task<> speicherDaten(const char* key) {
    return speicherDaten(QString::fromLatin1(key));
}

// Writes the current server settings to the server once more; "ok" or the error text.
QCoro::Task<QString> changeProxy();
