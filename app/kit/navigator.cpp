#include "kit/navigator.h"

#include <qcoro/qcorosignal.h>
#include <QApplication>
#include <QKeySequence>
#include <QShortcut>

#include "kit/bildschirm.h"

Navigator::Navigator(QWidget* home, QWidget* parent) : QStackedWidget(parent) {
    addWidget(home);
    auto* zurueck = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    zurueck->setContext(Qt::WidgetWithChildrenShortcut);
    connect(zurueck, &QShortcut::activated, this, [this] {
        if (Bildschirm* b = oben()) {
            b->zurueck();
        }
    });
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
