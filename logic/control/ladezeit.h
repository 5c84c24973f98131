#pragma once

#include <qcoro/qcorotask.h>
#include <QDateTime>

#include "records/batterystatus.h"

// Computations that the control, the cycle and the screens share, so that a
// card shows the very number the control decides on.

// The car's reported time to full in minutes; a negative one (the car does
// not know) counts as none.
int restzeit(const BatteryStatus& b);

// Whole minutes the car still needs from its reported level to `ziel`
// percent: its time to full scaled to the part of the way that is wanted,
// truncated. None at or above the target, and none from a full battery (a
// target above 100 leaves no way to scale by). At most a million minutes, so
// that adding a margin or a time to it cannot overflow.
int ladeDauer(int ziel, const BatteryStatus& b);

// The same to the registry's charge limit from the registry's battery report.
int ladeDauer();

// Time of the next cloud query, for display.
QDateTime NaechsteDaciaAbfrage();

// Ends an expired contact pause (in mode Aus, not An).
QCoro::Task<> daciaAbfrageTest();
