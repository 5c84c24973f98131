// The battery card: level, time and clock time until full and until the
// charge limit, range and mileage.
#pragma once

#include "kit/karte.h"

// The battery bar: filled to the level, with a mark at the charge limit.
class Akkubalken : public QWidget {
    Q_OBJECT
  public:
    explicit Akkubalken(QWidget* parent = nullptr);
    void setze(int stand, int grenze);
    QString text() const;
    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    int stand_ = 0;
    int grenze_ = 100;
};

class CardAkkuanzeige : public Karte {
    Q_OBJECT
  public:
    explicit CardAkkuanzeige(QWidget* parent = nullptr);
    void neuZeichnen() override;

    // Time until the battery reaches `target` percent, "h:mm"; "0:0" when it
    // is there already (below 100), the car's own time to full at 100.
    static QString intToTimeLeft(int target);
    // Clock time "HH:mm" at which `target` is reached; for an "end at"
    // programme the clock time at which charging has to begin.
    static QString ladeendeUhrzeit(int target);

    Akkubalken* balken() const { return balken_; }

  private:
    Akkubalken* balken_;
};
