// A card on a screen: the look of the home cards, with a heading and room
// for the screen's own controls.
#pragma once

#include "kit/karte.h"

class QHBoxLayout;

class Bildschirmkarte : public Karte {
    Q_OBJECT
  public:
    explicit Bildschirmkarte(const QString& ueberschrift, QWidget* parent = nullptr);
    void neuZeichnen() override {}

    QVBoxLayout* inhalt() const { return aussen(); }
    // A row with a text at the left and a control at the right edge.
    QHBoxLayout* zeile(const QString& text, QWidget* rechts);
};

// An on/off switch; a check box without text, named by the row it sits in.
class QCheckBox;
QCheckBox* neuerSchalter(const QString& name, QWidget* parent);
