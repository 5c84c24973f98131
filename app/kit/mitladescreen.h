// How a screen waits for an operation it cannot go on without: the loading
// overlay while it runs, an error that escapes it as its text, and, when it
// failed and the screen is still there, a message that says why. The one
// place for this pattern; the screens only say what runs and what the
// message is titled.
#pragma once

#include <qcoro/qcorotask.h>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <exception>
#include <optional>

#include "core/erwartet.h"
#include "kit/dialoge.h"
#include "kit/ladescreen_service.h"

// A done operation, or the text of why not.
using Erledigt = Erwartet<void, QString>;

// The forms in which the operations answer, as results: a text that is "ok"
// on success, a text that is empty on success, and no answer at all.
QCoro::Task<Erledigt> okOderText(QCoro::Task<QString> arbeit);
QCoro::Task<Erledigt> leerOderText(QCoro::Task<QString> arbeit);
QCoro::Task<Erledigt> erledigt(QCoro::Task<> arbeit);

// Awaits `arbeit` under the loading overlay of `kontext`; an error that
// escapes it comes back as its text. When it failed, `kontext` is still there
// and `titel` is not empty, a message titled `titel` shows the reason. The
// caller asks its own QPointer whether the screen is still there before it
// touches it.
template <class T>
QCoro::Task<Erwartet<T, QString>> mitLadescreen(QWidget* kontext, QString titel,
                                                QCoro::Task<Erwartet<T, QString>> arbeit) {
    QPointer<QWidget> selbst(kontext);
    std::optional<Erwartet<T, QString>> ergebnis;
    {
        // A screen gone meanwhile has no window to cover; the work still runs.
        std::optional<Ladescreen> overlay;
        if (kontext != nullptr) {
            overlay.emplace(kontext);
        }
        try {
            ergebnis = co_await std::move(arbeit);
        } catch (const std::exception& e) {
            ergebnis = unerwartet(QString::fromUtf8(e.what()));
        }
    }
    if (!*ergebnis && selbst && !titel.isEmpty()) {
        showAlertDialog(selbst, titel, ergebnis->error());
    }
    co_return std::move(*ergebnis);
}
