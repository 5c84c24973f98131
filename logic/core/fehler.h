#pragma once

#include <stdexcept>

// The program's errors, one family. Each marks where the fault came from;
// none reaches the user as it is: the screens and the log turn them into texts.
struct KelvaroFehler : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A document or an answer that cannot be read as the record it should be.
struct LeseFehler : KelvaroFehler {
    using KelvaroFehler::KelvaroFehler;
};

// A failure of the local store. It is not caught on the way: it reaches the
// caller of the load or save that caused it.
struct SpeicherFehler : KelvaroFehler {
    using KelvaroFehler::KelvaroFehler;
};

// A request to the car maker's cloud that got no usable answer: no connection,
// name resolution, TLS, a dropped connection, the deadline, an oversized body
// or a redirect. It is not caught by the status queries and commands and ends
// the running cycle.
struct TransportFehler : KelvaroFehler {
    using KelvaroFehler::KelvaroFehler;
};
