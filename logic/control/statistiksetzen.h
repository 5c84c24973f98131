#pragma once

#include <qcoro/qcorotask.h>
#include <memory>

#include "records/statistik.h"

// Updates the account from the registry's latest odometer and battery
// readings and saves it when it changed.
QCoro::Task<> statistikSetzen(std::shared_ptr<Statistik> statistik);
