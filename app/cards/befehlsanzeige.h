// How the window shows the user's commands: what it tells of an outcome, and
// the controls that give a command, which rest while it runs. The same for
// the card's button and the tray's entry.
#pragma once

#include <qcoro/qcorotask.h>
#include <QString>
#include <functional>
#include <optional>

#include "cycle/programmlauf.h"
#include "kit/mitladescreen.h"

class AppLocalizations;
class QObject;
class QWidget;

struct Befehlsmeldung {
    QString titel;
    QString text;

    bool operator==(const Befehlsmeldung&) const = default;
};

// The dialog of a command the car's cloud accepted, or why it did not happen;
// none where there is nothing to tell (a refresh that brought the car's data,
// a setting that was saved).
std::optional<Befehlsmeldung> befehlsmeldung(Befehl befehl, const Befehlsausgang& ausgang,
                                             const AppLocalizations& sp);

// Gives charge now, stop, climate now or refresh to the program run, with the
// button's log line in the language of `kontext`; what became of it.
QCoro::Task<Befehlsausgang> gibBefehl(QWidget* kontext, Befehl befehl);
// The same, and shows the outcome over `kontext`: the card's buttons and the
// tray's entries both come here.
QCoro::Task<> gibBefehlUndZeige(QWidget* kontext, Befehl befehl);

// Shows it as a message dialog over `kontext`, if there is one to show.
void zeigeBefehlsausgang(QWidget* kontext, Befehl befehl, const Befehlsausgang& ausgang);

// A change handed to the program run (`Programmlauf::aendere`) as a result
// with its reason as text, for a screen that waits for it under its overlay.
QCoro::Task<Erledigt> alsErledigt(QCoro::Task<Befehlsausgang> aenderung);
// Starts such a change without waiting for it; one that could not be stored
// is written out as any error of a task in the background is.
void aendereOhneWarten(QCoro::Task<Befehlsausgang> aenderung);

// Calls `setzeAktiv` with false while `befehl` runs, whoever gave it, and with
// true once it has ended; at once with the state it is in now. The calls end
// with `halter`.
void aktivWennFrei(QObject* halter, Befehl befehl, std::function<void(bool)> setzeAktiv);
