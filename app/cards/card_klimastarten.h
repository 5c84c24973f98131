// The climate card: the climate programme, the state of the car's climate
// system, start now, and the way to the climate screen.
#pragma once

#include <qcoro/qcorotask.h>

#include "kit/karte.h"

class QPushButton;

class KlimaStarten : public Karte {
    Q_OBJECT
  public:
    explicit KlimaStarten(QWidget* parent = nullptr);
    void neuZeichnen() override;

    QString klimaText() const;
    QCoro::Task<> sofortStarten();
    QCoro::Task<> einrichten();

    QPushButton* sofortStartenKnopf() const { return sofortStarten_; }
    QPushButton* einrichtenKnopf() const { return einrichten_; }

  protected:
    // The setup button waits for its screen's route.
    void routenPruefen() override;

  private:
    QPushButton* sofortStarten_;
    QPushButton* einrichten_;
};
