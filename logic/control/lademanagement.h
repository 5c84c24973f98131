#pragma once

#include <qcoro/qcorotask.h>
#include <memory>

#include "records/auto_infos.h"
#include "records/config.h"
#include "records/ladeklimakonfig.h"

// The charge rules: one per situation the charge evaluation tells apart. With
// `ausfuehren` false a rule sends nothing and writes no command line, but
// still makes its other state changes and reports whether it would act.
class Lademanagement {
  public:
    // Takes the registry's current records.
    Lademanagement();

    QCoro::Task<> keinPlugin();
    QCoro::Task<> unterschwellwertKeinLadenStop();
    QCoro::Task<> unterSchwellwertKeinProgrammNichtLaden();
    QCoro::Task<bool> unterSchwellwertProgrammAbNichtLaden(bool ausfuehren);
    QCoro::Task<bool> unterSchwellwertProgrammBisNichtLaden(bool ausfuehren, bool bis80);
    QCoro::Task<bool> unterSchwellwertProgrammAbLaden(bool ausfuehren);
    QCoro::Task<bool> unterSchwellwertProgrammBisLaden(bool ausfuehren, bool bis80);
    QCoro::Task<> ueberSchwellwertLadenOderSofortStopp();

  private:
    // Minutes to the limit plus the safety margin.
    int dauerMitReserve() const;

    std::shared_ptr<Config> config_;
    std::shared_ptr<AutoInfos> autoInfos_;
    std::shared_ptr<LadeKlimaKonfig> konfig_;
};
