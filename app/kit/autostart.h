// "Start with the desktop": a user autostart entry under
// $XDG_CONFIG_HOME/autostart (default ~/.config/autostart). The system-wide
// entry of the same name is installed switched off; the user's file of that
// name overrides it, so the name must stay exactly as it is.
#pragma once

#include <QString>

namespace autostart {

// The entry's command for the program at `pfad`: the full path, so that it
// starts whatever PATH the session has, quoted and escaped as desktop entries
// want; the bare name where the path cannot go into an entry.
QString befehl(const QString& pfad);
// The user's entry: <config home>/autostart/kelvaro-autostart.desktop.
QString datei();
// On when the user's entry exists and does not switch itself off.
bool an();
// Writes (atomically) or removes the entry. Empty on success, else a short
// reason for the user.
QString setze(bool an);

}  // namespace autostart
