/*
 * Passes the user's commands to the program run and turns their outcomes into dialog texts.
 * `gibBefehl` awaits the call that belongs to a command, `befehlsmeldung` chooses title and text
 * or nothing, and `zeigeBefehlsausgang` puts the result over a widget; `gibBefehlUndZeige` chains
 * these for a button. `aktivWennFrei` ties a control to the running state of its command, while
 * `alsErledigt` and `aendereOhneWarten` take a change as a task and pass on how it ended.
 */
#include "cards/befehlsanzeige.h"

#include <QPointer>
#include <QWidget>

#include "core/async.h"
#include "core/ausgabe.h"
#include "kit/dialoge.h"
#include "l10n/localization_extension.h"

namespace {

using Art = Befehlsgrund::Art;

// The command matters for one reason only: `nichtNoetig` means "is not charging" for a stop and
// "is charging already" for the rest. `ungueltig` and `fehler` leave the switch and get the
// general failure text.
QString grundText(Befehl befehl, const Befehlsgrund& g, const AppLocalizations& sp) {
    switch (g.art) {
        case Art::abgelehnt:
            // A query says no status; a command does.
            return g.status > 0 ? sp.befehlAbgelehnt(g.status) : sp.datenNichtErhalten();
        case Art::keineAntwort:
            return sp.keineAntwortCloud();
        case Art::kontaktAus:
            return sp.kontaktIstAus();
        case Art::kontaktPause:
            return sp.kontaktPausiert();
        case Art::keineAnmeldung:
            return sp.nichtAngemeldet();
        case Art::naechsterZyklus:
            return sp.naechsterZyklusHandelt();
        case Art::nichtNoetig:
            return befehl == Befehl::ladenStoppen ? sp.laedtNicht() : sp.laedtBereits();
        case Art::beschaeftigt:
            return sp.befehlLaeuftNoch();
        case Art::ungueltig:
        case Art::fehler:
            break;
    }
    return sp.befehlFehlgeschlagen();
}

}  // namespace

std::optional<Befehlsmeldung> befehlsmeldung(Befehl befehl, const Befehlsausgang& ausgang,
                                             const AppLocalizations& sp) {
    // Failure is handled before the command is looked at, so a refresh or a contact change also
    // gets a dialog when it fails; only a success can end in `nullopt`.
    if (!ausgang) {
        return Befehlsmeldung{sp.befehl(), grundText(befehl, ausgang.error(), sp)};
    }
    switch (befehl) {
        case Befehl::ladenSofort:
            return Befehlsmeldung{sp.befehl(), sp.ladenStartenWurdeGesendet()};
        case Befehl::ladenStoppen:
            return Befehlsmeldung{sp.befehl(), sp.ladenStoppenWurdeGesendet()};
        case Befehl::klimaSofort:
            // Fixed German texts in every language.
            return Befehlsmeldung{QStringLiteral("Befehl"),
                                  QStringLiteral("Klima Starten wurde gesendet")};
        default:
            return std::nullopt;
    }
}

QCoro::Task<Befehlsausgang> gibBefehl(QWidget* kontext, Befehl befehl) {
    // `kontext` is used only here, ahead of the first `co_await`, so this coroutine does not touch
    // the widget again after the wait.
    const AppLocalizations& sp = LocalizationExtension::sp(kontext);
    Programmlauf& lauf = Programmlauf::aktuell();
    Befehlsausgang ausgang;
    switch (befehl) {
        case Befehl::ladenSofort:
            ausgang = co_await lauf.ladenSofort(sp.sofortLadenButtonGedrueckt());
            break;
        case Befehl::ladenStoppen:
            ausgang = co_await lauf.ladenStoppen(sp.stopButtonGedrueckt());
            break;
        case Befehl::klimaSofort:
            ausgang = co_await lauf.klimaSofort();
            break;
        case Befehl::aktualisieren:
            ausgang = co_await lauf.aktualisieren(sp.vordergrundButton());
            break;
        default:
            // A command without a call here, such as `Befehl::kontakt`, comes back as an error
            // without anything being started.
            ausgang = unerwartet(Befehlsgrund{Befehlsgrund::Art::ungueltig});
    }
    co_return ausgang;
}

QCoro::Task<> gibBefehlUndZeige(QWidget* kontext, Befehl befehl) {
    // The widget may be destroyed during the wait. The guard is then null, and
    // `zeigeBefehlsausgang` returns without a dialog.
    QPointer<QWidget> selbst(kontext);
    const Befehlsausgang ausgang = co_await gibBefehl(kontext, befehl);
    zeigeBefehlsausgang(selbst, befehl, ausgang);
}

void zeigeBefehlsausgang(QWidget* kontext, Befehl befehl, const Befehlsausgang& ausgang) {
    if (kontext == nullptr) {
        return;
    }
    if (const auto m = befehlsmeldung(befehl, ausgang, LocalizationExtension::sp(kontext))) {
        showAlertDialog(kontext, m->titel, m->text);
    }
}

void aktivWennFrei(QObject* halter, Befehl befehl, std::function<void(bool)> setzeAktiv) {
    Programmlauf& lauf = Programmlauf::aktuell();
    // The signal reports only changes, so the present state has to be set once by hand.
    setzeAktiv(!lauf.laeuft(befehl));
    QObject::connect(&lauf, &Programmlauf::befehlLaeuft, halter,
                     [befehl, setzeAktiv](Befehl b, bool laeuft) {
                         if (b == befehl) {
                             setzeAktiv(!laeuft);
                         }
                     });
}

QCoro::Task<Erledigt> alsErledigt(QCoro::Task<Befehlsausgang> aenderung) {
    const Befehlsausgang ausgang = co_await std::move(aenderung);
    if (!ausgang) {
        co_return unerwartet(ausgang.error().text);
    }
    co_return Erledigt{};
}

void aendereOhneWarten(QCoro::Task<Befehlsausgang> aenderung) {
    // The task comes in as a parameter because parameters are moved into the coroutine frame. A
    // capture would live in the temporary lambda, which is gone while the coroutine still waits.
    ohneWarten([](QCoro::Task<Befehlsausgang> a) -> QCoro::Task<> {
        const Befehlsausgang ausgang = co_await std::move(a);
        if (!ausgang) {
            ausgabe(QStringLiteral("Fehler im Hintergrund: ") + ausgang.error().text);
        }
    }(std::move(aenderung)));
}
