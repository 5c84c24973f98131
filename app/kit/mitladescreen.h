// How a screen waits for an operation it cannot go on without: the loading
// overlay while it runs, an error that escapes it as its text, and, when it
// failed and the screen is still there, a message that says why. The one
// place for this pattern; the screens only say what runs and what the
// message is titled.
#pragma once

#include <qcoro/qcorosignal.h>
#include <qcoro/qcorotask.h>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <exception>
#include <memory>
#include <optional>

#include "core/async.h"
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

// Tells the end of work that runs on in the background.
class Arbeitsende : public QObject {
    Q_OBJECT
  public:
    bool beendet() const { return beendet_; }
    void melde() {
        beendet_ = true;
        emit fertig();
    }
    // Ends once the work has ended; at once when it has.
    QCoro::Task<> abwarten();

  signals:
    void fertig();

  private:
    bool beendet_ = false;
};

// Work started in the background: its result once it has ended.
template <class T>
struct Hintergrundarbeit {
    std::optional<Erwartet<T, QString>> ergebnis;
    Arbeitsende ende;
};

// Starts `arbeit` without waiting; an error that escapes it becomes its text.
template <class T>
std::shared_ptr<Hintergrundarbeit<T>> imHintergrund(QCoro::Task<Erwartet<T, QString>> arbeit) {
    auto laufend = std::make_shared<Hintergrundarbeit<T>>();
    ohneWarten([](std::shared_ptr<Hintergrundarbeit<T>> l,
                  QCoro::Task<Erwartet<T, QString>> a) -> QCoro::Task<> {
        try {
            l->ergebnis = co_await std::move(a);
        } catch (const std::exception& e) {
            l->ergebnis = unerwartet(QString::fromUtf8(e.what()));
        }
        l->ende.melde();
    }(laufend, std::move(arbeit)));
    return laufend;
}

// Waits under the overlay of `kontext`, which says `was` runs, until `ende`
// comes or the user takes the cancel that the overlay offers after a few
// seconds. Whether the work ended (false: the user stopped waiting).
QCoro::Task<bool> abwartenMitAbbruch(QWidget* kontext, QString was, Arbeitsende& ende);

// The text a cancelled wait reports as its reason.
QString abgebrochenText(const QWidget* kontext);

// Awaits `arbeit` under the loading overlay of `kontext`; an error that
// escapes it comes back as its text. With `was` the overlay says what runs
// and offers a cancel: the wait then ends as a failure whose reason says so,
// while the work itself goes on in the background to its own end. When it
// failed, `kontext` is still there and `titel` is not empty, a message
// titled `titel` shows the reason. The caller asks its own QPointer whether
// the screen is still there before it touches it.
template <class T>
QCoro::Task<Erwartet<T, QString>> mitLadescreen(QWidget* kontext, QString titel,
                                                QCoro::Task<Erwartet<T, QString>> arbeit,
                                                QString was = {}) {
    QPointer<QWidget> selbst(kontext);
    std::optional<Erwartet<T, QString>> ergebnis;
    if (!was.isEmpty()) {
        auto laufend = imHintergrund<T>(std::move(arbeit));
        QCoro::Task<bool> warten = abwartenMitAbbruch(kontext, was, laufend->ende);
        if (co_await std::move(warten)) {
            ergebnis = std::move(*laufend->ergebnis);
        } else {
            ergebnis = unerwartet(abgebrochenText(selbst));
        }
    } else {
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
