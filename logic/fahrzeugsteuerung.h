#pragma once

#include <qcoro/qcorotask.h>

// The operations of the cloud client and of the charge, climate and statistics
// control that the minute cycle and the evaluate-now run call. The registry
// holds one instance; tests install counting fakes in its place.
class Fahrzeugsteuerung {
  public:
    virtual ~Fahrzeugsteuerung() = default;
    virtual QCoro::Task<> holeAutodaten();
    virtual QCoro::Task<bool> auswertungLademanagement(bool ausfuehren);
    virtual QCoro::Task<> auswertungKlimamanagement();
    // Works on the registry's statistics record.
    virtual QCoro::Task<> statistikSetzen();
    virtual QCoro::Task<bool> tokenReset();
};
