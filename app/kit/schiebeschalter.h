// An on/off switch: a track with a round thumb, green at the right when on,
// red at the left when off. A click or the space key flips it. `name` is what
// screen readers call it (the row's text); nothing is drawn of it.
#pragma once

#include <QAbstractButton>

class Schiebeschalter : public QAbstractButton {
    Q_OBJECT
  public:
    explicit Schiebeschalter(const QString& name, QWidget* parent = nullptr);
    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;
};
