// Restarting the program for a new interface language: the running program
// ends first and releases its store, then it starts itself again.
#pragma once

namespace neustart {

// Notes the restart and ends the event loop.
void anfordern();
bool angefordert();
// Starts the program anew with its own path and arguments; called at the end
// of main, after the store is closed. False when the start failed: the new
// language then applies at the next start by hand.
bool ausfuehren();

}  // namespace neustart
