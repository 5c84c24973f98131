#pragma once

#include <QString>

// Diagnostic lines on standard output. They are not part of the connection log
// and never carry credentials.
void ausgabe(const QString& zeile);

// A fault that the program survives and tells no user about (a cycle ended by
// an error, say) still leaves one line on standard error.
void diagnose(const QString& zeile);

// The text as both of the above write it. Lines carry text from outside (the
// cloud, the server, the paired installation), and a terminal or the journal
// would act on an escape sequence in it: control characters, the invisible
// ones that reorder or break a line, and lone surrogates are written as
// \n, \t, \r, \xHH (below U+0100) or \u{HHHH}; a backslash is doubled, so that
// such an escape in the text never passes for one written here.
QString steuerzeichenMaskiert(const QString& text);
