// The status card: when the cloud was last asked and answered, plug and
// charge state.
#pragma once

#include "cards/karte.h"

class CardDatenanzeige : public Karte {
    Q_OBJECT
  public:
    explicit CardDatenanzeige(QWidget* parent = nullptr);
    void neuZeichnen() override;

    QString pluginText(int plugStatus) const;
    QString chargeText() const;
    // Red while the last battery query failed.
    static QColor letzterKontaktColor();
};
