#pragma once

#include "records/ladeklimakonfig.h"

// What "charge now" and "stop charging" set in the programme record, the same
// for the user's command and for an external request; the charge rules act
// on it at the next evaluation.

// The programme "start at" with the current time.
void sofortLadenSetzen(LadeKlimaKonfig& k);
// The stop request, which stops a charge at once.
void stopSetzen(LadeKlimaKonfig& k);
