#pragma once

#include <qcoro/qcorotask.h>

// The operations of the cloud client and of the charge, climate and statistics
// control that the minute cycle and the evaluate-now run call. The registry
// holds one instance; the cloud client and the control install theirs, and
// tests install counting fakes. The base class does nothing: it is what runs
// while no vehicle client is part of the program.
class Fahrzeugsteuerung {
  public:
    virtual ~Fahrzeugsteuerung() = default;
    virtual QCoro::Task<> holeAutodaten() { co_return; }
    virtual QCoro::Task<bool> auswertungLademanagement(bool ausfuehren) {
        (void)ausfuehren;
        co_return false;
    }
    virtual QCoro::Task<> auswertungKlimamanagement() { co_return; }
    // Works on the registry's statistics record.
    virtual QCoro::Task<> statistikSetzen() { co_return; }
    virtual QCoro::Task<bool> tokenReset() { co_return true; }
};
