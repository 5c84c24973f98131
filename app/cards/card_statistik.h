// The statistics card: the running consumption figures since the last charge.
#pragma once

#include "kit/karte.h"

class CardStatistik : public Karte {
    Q_OBJECT
  public:
    explicit CardStatistik(QWidget* parent = nullptr);
    void neuZeichnen() override;
};
