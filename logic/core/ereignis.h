#pragma once

#include <QString>
#include <functional>

// What the program did or saw that a user may want to be told about. The
// control reports each event once, where it is confirmed; the window (or
// nobody) listens.
enum class Ereignis {
    neueFahrzeugdaten,    // a query brought the car's data
    ladezustandBewertet,  // the evaluation has settled whether the car charges
    ladegrenzeErreicht,   // the car stopped charging at the limit after our stop
    programmLadestart,    // the car charges after a programme's start
    befehlAufgegeben,     // a command given up after its fourth attempt
    cloudUnerreichbar,    // the cloud has not answered for an hour
    cloudErreichbar,      // it answers again after that
    // The store does not take the program's changes; the text says where.
    // Each kind is told when it begins; speicherWiederGut ends any of them.
    speicherGesperrt,   // another program holds it locked: changes wait
    speicherVoll,       // the disk is full: changes wait
    speicherNurLesbar,  // nothing is written in this run (read-only, locked at start, no folder)
    speicherFehler,     // writing failed otherwise: changes wait
    speicherWiederGut,  // every change held back is written
};

using Ereignisempfaenger = std::function<void(Ereignis, const QString& text)>;

// Hands the event to the installed receiver, if there is one.
void melde(Ereignis ereignis, const QString& text = {});
// Null removes the receiver.
void setzeEreignisempfaenger(Ereignisempfaenger empfaenger);
