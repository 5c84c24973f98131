#pragma once

#include <qcoro/qcorotask.h>
#include <QString>

// Adds a stamped line to the registry's connection log and saves it; a line
// that repeats the newest one within the same minute is dropped.
QCoro::Task<> insertElement(QString text);
