// A button that tells a tap from a long press. On the desktop the context
// menu gesture (right click, menu key) counts as a long press as well.
#pragma once

#include <QPushButton>

class QTimer;

class LangdruckKnopf : public QPushButton {
    Q_OBJECT
  public:
    explicit LangdruckKnopf(QWidget* parent = nullptr);

  signals:
    void kurz();
    void lang();

  protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

  private:
    QTimer* halten_;
    bool langGedrueckt_ = false;
};
