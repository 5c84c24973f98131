/*
 * Keeps one event receiver in the process-wide state; setting another replaces it, and without one
 * events are dropped.
 */
#include "core/ereignis.h"

#include "core/laufzeit.h"

void melde(Ereignis ereignis, const QString& text) {
    if (const auto& e = laufzeit().ereignisempfaenger) {
        e(ereignis, text);
    }
}

void setzeEreignisempfaenger(Ereignisempfaenger empfaenger) {
    laufzeit().ereignisempfaenger = std::move(empfaenger);
}
