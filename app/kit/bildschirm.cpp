/*
 * Reports a screen's result to its opener at most once.
 */
#include "kit/bildschirm.h"

void Bildschirm::schliessen(const QVariant& ergebnis) {
    if (geschlossen_) {
        return;
    }
    // Set before the emit, so a slot that calls schliessen() again returns at once instead of
    // emitting twice.
    geschlossen_ = true;
    emit geschlossen(ergebnis);
}
