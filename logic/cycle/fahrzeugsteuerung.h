#pragma once

#include "state/fahrzeugsteuerung.h"

// The real vehicle operations: the cloud client and the charge, climate and
// statistics control.
class Standardsteuerung final : public Fahrzeugsteuerung {
  public:
    QCoro::Task<> holeAutodaten() override;
    QCoro::Task<bool> auswertungLademanagement(bool ausfuehren) override;
    QCoro::Task<> auswertungKlimamanagement() override;
    QCoro::Task<> statistikSetzen() override;
    QCoro::Task<bool> tokenReset() override;
};

namespace globals {
// The installed operations, or the real ones.
Fahrzeugsteuerung& steuerung();
}  // namespace globals
