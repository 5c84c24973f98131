#pragma once

#include "core/clock.h"
#include "hintergrund.h"
#include "state/globals.h"
#include "store/dbservice.h"
#include "store/speicherdaten.h"
#include "warte.h"

// Saved just now and queried just now, here and on the server: the next
// cycle finds no query due and is a quiet one.
inline void nichtsFaellig() {
    globals::arbeitsdaten->letztesSpeichern = jetzt();
    globals::ladeKlimaKonfig->letzteAbfrage = jetzt();
    DBservice::schreibe(sammlungen::ArbeitsdatenDB, *globals::arbeitsdaten);
    warte(speicherDaten(Schluessel::ladeKlimaKonfig));
    warteAufHintergrund();
}
