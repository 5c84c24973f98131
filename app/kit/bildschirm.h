// A screen that the navigator opens on top of the home screen.
#pragma once

#include <QVariant>
#include <QWidget>

class Bildschirm : public QWidget {
    Q_OBJECT
  public:
    using QWidget::QWidget;

    // Closes the screen with a result for its opener; the navigator removes it.
    // A second call changes nothing.
    void schliessen(const QVariant& ergebnis = {});

    // Back navigation (back button, Escape). Closes with no result; a screen
    // that applies its changes on leaving overrides it.
    virtual void zurueck() { schliessen(); }

    bool geschlossenWorden() const { return geschlossen_; }

  signals:
    void geschlossen(const QVariant& ergebnis);

  private:
    bool geschlossen_ = false;
};
