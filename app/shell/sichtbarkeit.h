// Waiting until a window is on screen.
#pragma once

#include <qcoro/qcorotask.h>
#include <QObject>
#include <chrono>

class QWidget;

// Reports the first expose of a window.
class Sichtbarkeit : public QObject {
    Q_OBJECT
  public:
    explicit Sichtbarkeit(QWidget* fenster);

  signals:
    void sichtbar();

  protected:
    bool eventFilter(QObject* objekt, QEvent* event) override;
};

// Ends once the window of `context` is exposed, or after `hoechstens` when
// the platform never exposes it (a hidden or minimised start).
QCoro::Task<> bisSichtbar(QWidget* context,
                          std::chrono::milliseconds hoechstens = std::chrono::milliseconds(1500));
