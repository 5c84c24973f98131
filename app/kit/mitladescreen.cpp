/*
 * Brings the different ways an operation reports success to one result type, and lets a wait end
 * before its work does. The cancellable wait uses a second Arbeitsende as a gate, which the end of
 * the work and the overlay's cancel both open. Which of them came is then read from the work's own
 * flag.
 */
#include "kit/mitladescreen.h"

#include "l10n/localization_extension.h"

QCoro::Task<Erledigt> okOderText(QCoro::Task<QString> arbeit) {
    const QString text = co_await std::move(arbeit);
    if (text == QLatin1String("ok")) {
        co_return Erledigt{};
    }
    co_return unerwartet(text);
}

QCoro::Task<Erledigt> leerOderText(QCoro::Task<QString> arbeit) {
    const QString text = co_await std::move(arbeit);
    if (text.isEmpty()) {
        co_return Erledigt{};
    }
    co_return unerwartet(text);
}

QCoro::Task<Erledigt> erledigt(QCoro::Task<> arbeit) {
    co_await std::move(arbeit);
    co_return Erledigt{};
}

QCoro::Task<> Arbeitsende::abwarten() {
    // A signal emitted earlier would not wake a coroutine that starts waiting now, so the flag is
    // asked first.
    if (!beendet_) {
        co_await qCoro(this, &Arbeitsende::fertig);
    }
}

QCoro::Task<bool> abwartenMitAbbruch(QWidget* kontext, QString was, Arbeitsende& ende) {
    if (ende.beendet()) {
        co_return true;
    }
    std::optional<Ladescreen> overlay;
    // Either of the two opens it: the work's end or the user's cancel.
    Arbeitsende tor;
    QObject::connect(&ende, &Arbeitsende::fertig, &tor, &Arbeitsende::melde);
    if (kontext != nullptr) {
        overlay.emplace(kontext, std::move(was), true);
        QObject::connect(overlay->ueberlagerung(), &Ladeueberlagerung::abgebrochen, &tor,
                         &Arbeitsende::melde);
    }
    co_await tor.abwarten();
    // Work that ended just after the cancel still counts as ended.
    co_return ende.beendet();
}

QString abgebrochenText(const QWidget* kontext) {
    return LocalizationExtension::sp(kontext).wartenAbgebrochen();
}
