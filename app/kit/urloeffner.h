// The one way the program opens an address in the browser. Tests put a
// recorder in its place, so that no browser starts.
#pragma once

#include <QUrl>
#include <functional>

namespace urlOeffner {

using Oeffner = std::function<bool(const QUrl&)>;

// Asks the platform to open the address; false when it could not.
bool oeffnen(const QUrl& adresse);

// Replaces the platform's opener; an empty function puts it back.
void setzen(Oeffner oeffner);

}  // namespace urlOeffner
