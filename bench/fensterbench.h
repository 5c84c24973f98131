// Ends a window benchmark program the moment its window is first drawn on
// screen: the whole process, from its start to this moment, is what the
// benchmark times. Work the program starts after that is not counted.
#pragma once

#include <QEvent>
#include <QWidget>
#include <QWindow>
#include <cstdlib>
#include <functional>

class EndeBeiSichtbarkeit : public QObject {
  public:
    // `ergebnis` gives the exit status; it may check what is on screen.
    EndeBeiSichtbarkeit(QWidget* fenster, std::function<int()> ergebnis)
        : fenster_(fenster), ergebnis_(std::move(ergebnis)) {
        fenster->winId();  // the native window exists now and can be watched
        fenster->windowHandle()->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject* objekt, QEvent* event) override {
        if (event->type() == QEvent::Expose && fenster_->windowHandle()->isExposed()) {
            // Delivered here, so that the window draws and flushes its first frame now.
            fenster_->windowHandle()->removeEventFilter(this);
            QCoreApplication::sendEvent(objekt, event);
            std::_Exit(ergebnis_());
        }
        return QObject::eventFilter(objekt, event);
    }

  private:
    QWidget* fenster_;
    std::function<int()> ergebnis_;
};
