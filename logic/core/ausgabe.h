#pragma once

#include <QString>

// How much a line matters, ranked as the journal ranks it (the syslog
// priorities), so that "journalctl -p info" leaves out the chatter.
enum class Vorrang : int { fehler = 3, warnung = 4, info = 6, debug = 7 };

// Diagnostic lines on standard output. They are not part of the connection log
// and never carry credentials. Most are chatter about the cycle: debug.
void ausgabe(const QString& zeile, Vorrang vorrang = Vorrang::debug);

// A fault that the program survives and tells no user about (a cycle ended by
// an error, say) still leaves one line on standard error; what the service
// tells about its own run is info.
void diagnose(const QString& zeile, Vorrang vorrang = Vorrang::warnung);

// The note on standard output that a line went into the connection log. The
// service says each new log line itself, so there it is left out: otherwise
// every line would reach the journal twice.
void logeintragVermerken(const QString& text);

// The service's output: from here on a line that goes to the journal starts
// with its priority ("<6>" and the like, as sd-daemon(3) describes), and the
// note above is left out. Only for a stream the journal really reads (the
// device and inode in JOURNAL_STREAM are those of the stream): on a terminal
// or in a pipe the lines stay as they always were.
void richteDienstausgabeEin();

// Whether standard error goes to the journal, which stamps every line with
// its own time: the service then leaves its time stamp out.
bool fehlerausgabeImJournal();

// The text as both of the above write it. Lines carry text from outside (the
// cloud, the server, the paired installation), and a terminal or the journal
// would act on an escape sequence in it: control characters, the invisible
// ones that reorder or break a line, and lone surrogates are written as
// \n, \t, \r, \xHH (below U+0100) or \u{HHHH}; a backslash is doubled, so that
// such an escape in the text never passes for one written here.
QString steuerzeichenMaskiert(const QString& text);
