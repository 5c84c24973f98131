// The two standard dialogs. Both are window-modal and never block the event
// loop: they are opened with open(), not exec().
#pragma once

#include <qcoro/qcorotask.h>
#include <QString>

class QDialog;
class QWidget;

// Gives a dialog an edge of its own, for desktops where no window manager
// draws a frame around it.
void rahmen(QDialog* dialog);

// An empty dialog as every dialog of the window is made: window-modal over
// the window of `context` (none when it is null), deleting itself when
// closed, with its edge and a column (QVBoxLayout, the dialog's layout) at
// the dialogs' margins with `abstand` between its rows.
QDialog* rahmenDialog(QWidget* context, const QString& titel, int mindestbreite, int abstand);

// A message with one button (catalogue text `ok`) that closes it; Escape
// closes it too. Returns at once with the open dialog, which deletes itself
// when closed.
QDialog* showAlertDialog(QWidget* context, const QString& title, const QString& message);

// Asks "Alles Löschen?" with the buttons "Nein" and "Ja"; ends with true only
// for "Ja". Closing it any other way (Escape, closing the window) gives false.
QCoro::Task<bool> showConfirmationDialog(QWidget* context);
