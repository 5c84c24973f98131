/*
 * Turns a window's expose events into a signal that a coroutine awaits with a time limit.
 */
#include "shell/sichtbarkeit.h"

#include <qcoro/qcorosignal.h>
#include <QEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>

Sichtbarkeit::Sichtbarkeit(QWidget* fenster) {
    fenster->windowHandle()->installEventFilter(this);
}

bool Sichtbarkeit::eventFilter(QObject* objekt, QEvent* event) {
    // Expose also arrives when a window gets covered or hidden, hence isExposed().
    if (event->type() == QEvent::Expose && static_cast<QWindow*>(objekt)->isExposed()) {
        emit sichtbar();
    }
    return QObject::eventFilter(objekt, event);
}

QCoro::Task<> bisSichtbar(QWidget* context, std::chrono::milliseconds hoechstens) {
    QWidget* fenster = context->window();
    // Forces the native window into being; windowHandle() may be null before.
    fenster->winId();
    if (fenster->windowHandle()->isExposed()) {
        co_return;
    }
    Sichtbarkeit wache(fenster);
    co_await qCoro(&wache, &Sichtbarkeit::sichtbar, hoechstens);
}
