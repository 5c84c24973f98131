#pragma once

#include <qcoro/qcorotask.h>

// The charge evaluation and the climate management on the registry's latest
// vehicle data. No state of its own; made for every evaluation.
class Auswertungen {
  public:
    // Decides whether the car charges, keeps the records up to date and hands
    // the situation to one charge rule. True when that rule acts or wants to.
    QCoro::Task<bool> auswertungLademanagement(bool ausfuehren);
    // Immediate climate start, and the climate programme once or daily.
    QCoro::Task<> auswertungKlimamanagement();
};
