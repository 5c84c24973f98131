// The white panel with rounded corners that holds a screen's content.
#pragma once

#include <QFrame>

class Tafel : public QFrame {
    Q_OBJECT
  public:
    explicit Tafel(QWidget* parent = nullptr);

  protected:
    void paintEvent(QPaintEvent* event) override;
};
