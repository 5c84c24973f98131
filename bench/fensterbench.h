// Ends a window benchmark program as soon as its window is on screen: the
// whole process, from its start to this moment, is what the benchmark times.
#pragma once

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>

class EndeBeiSichtbarkeit : public QObject {
  public:
    explicit EndeBeiSichtbarkeit(QWidget* fenster) : fenster_(fenster) {
        fenster->winId();  // the native window exists now and can be watched
        fenster->windowHandle()->installEventFilter(this);
        if (fenster->windowHandle()->isExposed()) {
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        }
    }

  protected:
    bool eventFilter(QObject* objekt, QEvent* event) override {
        if (event->type() == QEvent::Expose && fenster_->windowHandle()->isExposed()) {
            // Queued, so that the exposed window has been painted first.
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        }
        return QObject::eventFilter(objekt, event);
    }

  private:
    QWidget* fenster_;
};
