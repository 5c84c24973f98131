/*
 * Passes each event on as a Qt signal, from `anmelden` until `abmelden` clears the receiver.
 */
#include "shell/ereignisverteiler.h"

Ereignisverteiler& Ereignisverteiler::instanz() {
    static Ereignisverteiler verteiler;
    return verteiler;
}

void Ereignisverteiler::anmelden() {
    setzeEreignisempfaenger(
        [this](Ereignis ereignis, const QString& text) { emit gemeldet(ereignis, text); });
}

void Ereignisverteiler::abmelden() {
    setzeEreignisempfaenger(nullptr);
}
