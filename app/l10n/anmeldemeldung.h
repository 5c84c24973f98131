// What the user is told of a test login, in the words of the credentials
// screen: the screen shows it as a dialog, the terminal set-up as a line.
#pragma once

#include <QString>
#include <optional>

class AppLocalizations;

struct Anmeldemeldung {
    QString titel;
    QString text;
    bool ok = false;  // the login went through
};

// The message for the login's result text ("ok", "gigya1 Fehler", ...), or
// for a login that ended without one (no value). None for any other text,
// as for a login the contact mode did not let out.
std::optional<Anmeldemeldung> anmeldemeldung(const AppLocalizations& sp,
                                             const std::optional<QString>& ergebnis);
