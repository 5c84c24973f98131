#pragma once

#include <qcoro/qcorotask.h>
#include <QDateTime>

// Computations on the registry's current records that the control, the cycle
// and the screens share.

// Whole minutes the car still needs to reach the charge limit.
int ladeDauer();

// Time of the next cloud query, for display.
QDateTime NaechsteDaciaAbfrage();

// Ends an expired contact pause (in mode Aus, not An).
QCoro::Task<> daciaAbfrageTest();
