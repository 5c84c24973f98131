// An on/off switch: a track with a round knob, green with the knob at the
// right when on, grey with a red knob at the left when off. Click or space
// flips it.
#pragma once

#include <QAbstractButton>

class Kippschalter : public QAbstractButton {
    Q_OBJECT
  public:
    explicit Kippschalter(const QString& name, QWidget* parent = nullptr);
    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;
};
