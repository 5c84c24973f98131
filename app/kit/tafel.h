// The white panel with rounded corners that holds a screen's content.
#pragma once

#include <QFrame>
#include <QString>

class Bildschirm;

class Tafel : public QFrame {
    Q_OBJECT
  public:
    explicit Tafel(QWidget* parent = nullptr);

  protected:
    void paintEvent(QPaintEvent* event) override;
};

// A screen's frame: the title bar with its back arrow (leading to the
// screen's zurueck()), and below it a scrolling column with one panel of at
// most 640 px, which is returned for the screen's content.
Tafel* baueSeite(Bildschirm* seite, const QString& titel);
