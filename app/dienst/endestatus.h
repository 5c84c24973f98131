// The exit status of a run, once its store is closed.
#pragma once

#include "store/dbservice.h"

// Changes that could not be written by the end (kept beside the store, or
// lost) make the exit status say so, whatever else ended the run.
inline constexpr int endeNichtAllesGespeichert = 3;

inline int endestatus(int ergebnis, Schlussstand stand) {
    return stand == Schlussstand::gespeichert || ergebnis != 0 ? ergebnis
                                                               : endeNichtAllesGespeichert;
}
