#pragma once

#include <QString>

// Diagnostic lines on standard output. They are not part of the connection log
// and never carry credentials.
void ausgabe(const QString& zeile);
