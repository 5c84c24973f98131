#pragma once

#include <QString>

// Diagnostic lines on standard output. They are not part of the connection log
// and never carry credentials.
void ausgabe(const QString& zeile);

// A fault that the program survives and tells no user about (a cycle ended by
// an error, say) still leaves one line on standard error.
void diagnose(const QString& zeile);
