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
};

using Ereignisempfaenger = std::function<void(Ereignis, const QString& text)>;

// Hands the event to the installed receiver, if there is one.
void melde(Ereignis ereignis, const QString& text = {});
// Null removes the receiver.
void setzeEreignisempfaenger(Ereignisempfaenger empfaenger);
