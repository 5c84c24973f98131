// The one way the program opens an address in the browser. Tests put a
// recorder in its place, so that no browser starts.
#pragma once

#include <QUrl>
#include <functional>

class QDialog;
class QWidget;

namespace urlOeffner {

using Oeffner = std::function<bool(const QUrl&)>;

// Asks the platform to open the address; false when it could not. Then the
// user gets the address in a message to copy, since a click that does
// nothing at all leaves him guessing.
bool oeffnen(const QUrl& adresse);

// Replaces the whole opening, message included; an empty function puts it back.
void setzen(Oeffner oeffner);

// Replaces only the platform's opener, so that a test can see what the user
// gets when no browser is there; an empty function puts it back.
void setzePlattform(Oeffner oeffner);

// The message with the address: window-modal over `context`'s window (or
// alone without one), returned open; it deletes itself when closed.
QDialog* zeigeAdresse(QWidget* context, const QUrl& adresse);

}  // namespace urlOeffner
