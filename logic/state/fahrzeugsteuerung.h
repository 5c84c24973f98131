#pragma once

#include <qcoro/qcorotask.h>
#include <memory>

// The operations of the cloud client and of the charge, climate and statistics
// control that the minute cycle and the evaluate-now run call. The cycle layer
// provides the real one; tests install counting fakes in its place.
class Fahrzeugsteuerung {
  public:
    virtual ~Fahrzeugsteuerung() = default;
    virtual QCoro::Task<> holeAutodaten() = 0;
    virtual QCoro::Task<bool> auswertungLademanagement(bool ausfuehren) = 0;
    virtual QCoro::Task<> auswertungKlimamanagement() = 0;
    // Works on the registry's statistics record.
    virtual QCoro::Task<> statistikSetzen() = 0;
    virtual QCoro::Task<bool> tokenReset() = 0;
};

namespace globals {
// Null restores the real operations.
void setzeSteuerung(std::shared_ptr<Fahrzeugsteuerung> neu);
}  // namespace globals
