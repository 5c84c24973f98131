#include "kit/navigator.h"

#include <qcoro/qcorosignal.h>
#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QShortcut>
#include <utility>

#include "kit/bildschirm.h"

Navigator::Navigator(QWidget* home, QWidget* parent) : QStackedWidget(parent) {
    addWidget(home);
    auto* zurueck = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    zurueck->setContext(Qt::WidgetWithChildrenShortcut);
    connect(zurueck, &QShortcut::activated, this, [this] {
        // Escape that came while a popup (a drop-down list, a calendar) was
        // open closes only that, as the popup itself would: the screen stays
        // and is not saved. A drop-down list may have closed itself already.
        const bool popupOffen = std::exchange(popupBeiEscape_, false);
        if (QWidget* popup = QApplication::activePopupWidget()) {
            popup->close();
            return;
        }
        if (popupOffen) {
            return;
        }
        if (Bildschirm* b = oben()) {
            b->zurueck();
        }
    });
    // Whether a popup is open is read before any widget handles the key.
    QApplication::instance()->installEventFilter(this);
}

bool Navigator::eventFilter(QObject* objekt, QEvent* event) {
    // The key passes the popup's widgets and then the popup itself; a
    // drop-down list closes on the first, so any one that saw it open counts,
    // until the key is released.
    const auto escape = [event] { return static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape; };
    if (event->type() == QEvent::ShortcutOverride && escape()) {
        popupBeiEscape_ |= QApplication::activePopupWidget() != nullptr;
    } else if (event->type() == QEvent::KeyRelease && escape()) {
        popupBeiEscape_ = false;
    }
    return QStackedWidget::eventFilter(objekt, event);
}

void Navigator::registriere(const QString& route, Fabrik fabrik) {
    routen_.insert(route, std::move(fabrik));
}

bool Navigator::hatRoute(const QString& route) const {
    return routen_.contains(route);
}

QCoro::Task<QVariant> Navigator::push(QString route) {
    const auto it = routen_.constFind(route);
    if (it == routen_.constEnd()) {
        co_return QVariant{};
    }
    Bildschirm* bildschirm = (*it)();
    fokusVorher_.insert(bildschirm, QApplication::focusWidget());
    addWidget(bildschirm);
    setCurrentWidget(bildschirm);
    // Keyboard users start on the screen's first control.
    if (QWidget* erstes = bildschirm->nextInFocusChain();
        erstes && bildschirm->isAncestorOf(erstes)) {
        erstes->setFocus(Qt::TabFocusReason);
    } else {
        bildschirm->setFocus();
    }
    connect(bildschirm, &Bildschirm::geschlossen, this,
            [this, bildschirm] { entferne(bildschirm); });

    // Deleted only after the opener has its result: the awaited signal is
    // delivered queued, and a deleted sender would swallow it.
    QPointer<Bildschirm> halter(bildschirm);
    const QVariant ergebnis = co_await qCoro(bildschirm, &Bildschirm::geschlossen);
    if (halter) {
        halter->deleteLater();
    }
    co_return ergebnis;
}

void Navigator::entferne(Bildschirm* bildschirm) {
    const QPointer<QWidget> fokus = fokusVorher_.take(bildschirm);
    removeWidget(bildschirm);
    bildschirm->hide();
    if (fokus) {
        fokus->setFocus();
    }
}

Bildschirm* Navigator::oben() const {
    return count() > 1 ? qobject_cast<Bildschirm*>(widget(count() - 1)) : nullptr;
}

Navigator* Navigator::von(const QWidget* context) {
    for (const QWidget* w = context; w != nullptr; w = w->parentWidget()) {
        if (auto* n = qobject_cast<Navigator*>(const_cast<QWidget*>(w))) {
            return n;
        }
        if (auto* haupt = w->window(); haupt == w) {
            if (auto* n = haupt->findChild<Navigator*>()) {
                return n;
            }
        }
    }
    return nullptr;
}
