#pragma once

#include <qcoro/qcorotask.h>

// Queries battery, odometer, position and climate from the cloud, each on a
// fresh client, and stores what arrived. A failed battery query ends the run.
QCoro::Task<> holeAutodaten();
