// The charge programme card: the programme in force, stop now, charge now,
// and the way to the programme screen.
#pragma once

#include <qcoro/qcorotask.h>
#include <functional>

#include "kit/karte.h"

class QPushButton;

class CardLadenProgrammieren : public Karte {
    Q_OBJECT
  public:
    explicit CardLadenProgrammieren(std::function<void()> refreshHome, QWidget* parent = nullptr);
    void neuZeichnen() override;

    QCoro::Task<> stop();
    QCoro::Task<> sofortLaden();
    QCoro::Task<> einrichten();

    QPushButton* stopKnopf() const { return stop_; }
    QPushButton* sofortLadenKnopf() const { return sofortLaden_; }
    QPushButton* einrichtenKnopf() const { return einrichten_; }

  protected:
    // The setup button waits for its screen's route.
    void routenPruefen() override;

  private:
    std::function<void()> refreshHome_;
    QPushButton* stop_;
    QPushButton* sofortLaden_;
    QPushButton* einrichten_;
};
