#pragma once

#include <qcoro/qcorotask.h>

// How long a lease on talking to the car lasts; the holder renews it every
// cycle. When the holder stops or loses the server, the other installation
// takes over at its first cycle after the lease has run out.
inline constexpr int kPachtSekunden = 180;

// Whether this installation talks to the car in this cycle. With server use
// off, yes. With server use on, two installations share the car, and only
// the holder of the lease on the server does; the other takes the car's data
// from the server. Without the server (the open or the lease fails), yes:
// this installation then keeps the limit on its own.
QCoro::Task<bool> darfZumAuto();

// At the orderly end: a lease this installation holds runs out now, so that
// the other installation takes over at its next cycle.
QCoro::Task<> gibAutoFrei();
