// The status card: when the cloud was last asked and answered, plug and
// charge state, and below them where the car is.
#pragma once

#include <QUrl>

#include "kit/karte.h"

class QPushButton;

class CardDatenanzeige : public Karte {
    Q_OBJECT
  public:
    explicit CardDatenanzeige(QWidget* parent = nullptr);
    void neuZeichnen() override;

    QString pluginText(int plugStatus) const;
    QString chargeText() const;
    // Red while the last battery query failed, else the theme's text colour
    // (black on a light desktop, readable on a dark one).
    QColor letzterKontaktColor() const;

    // The position block under the rows: coordinates, time of the fix and
    // the map button, which opens the drawn position in the browser.
    QList<QStringList> positionsZeilen() const;
    QPushButton* kartenKnopf() const { return kartenKnopf_; }

  private:
    KartenZeile* koordinaten_;
    KartenZeile* fixZeit_;
    QPushButton* kartenKnopf_;
    QUrl kartenAdresse_;
};
