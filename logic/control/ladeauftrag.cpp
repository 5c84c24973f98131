/*
 * Both change just the record passed in; nothing is saved or sent here.
 */
#include "control/ladeauftrag.h"

#include "core/clock.h"

void sofortLadenSetzen(LadeKlimaKonfig& k) {
    k.ladeProgrammArt = LadeProgrammArt::Beginnen_am;
    k.ladenDatumZeit = jetzt();
}

void stopSetzen(LadeKlimaKonfig& k) {
    k.stop = true;
}
