#pragma once

#include <qcoro/qcorotask.h>
#include <QDateTime>

// How long a lease on talking to the car lasts; the holder renews it every
// cycle. When the holder stops or loses the server, the other installation
// takes over at its first cycle after the lease has run out.
inline constexpr int kPachtSekunden = 180;

// What a holder still needs of its lease when it talks to the car: the other
// installation may take over the moment the lease has run out.
inline constexpr int kPachtReserveSekunden = 30;

struct Autozugriff {
    bool erlaubt = true;
    // Under a lease: the end of the time this cycle may talk to the car, a
    // reserve before the lease runs out. A process that was stopped for
    // longer (a computer that slept in the middle of a cycle) must not carry
    // out what it decided before, as the other installation may be in charge
    // by then. Invalid where no lease is involved.
    QDateTime bis;
};

// Whether this installation talks to the car in this cycle. With server use
// off, yes. With server use on, two installations share the car, and only
// the holder of the lease on the server does; the other takes the car's data
// from the server. Without the server (the open or the lease fails), yes:
// this installation then keeps the limit on its own.
QCoro::Task<Autozugriff> darfZumAuto();

// At the orderly end: a lease this installation holds runs out now, so that
// the other installation takes over at its next cycle.
QCoro::Task<> gibAutoFrei();
