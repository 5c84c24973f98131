// Text from outside (the cloud, the store, the server, the paired
// installation, the user) in places that would read it as markup. Qt takes a
// tooltip or a label in its automatic format for HTML as soon as the text
// looks like it, and then loads whatever an <img> names: any file, or
// /dev/zero until memory runs out; a notification service reads markup in a
// body. These give such places text that shows exactly the characters it
// holds, no longer than a screen can show. Labels take Qt::PlainText instead.
#pragma once

#include <QString>

namespace klartext {

// Enough for any message a user reads at once; a window or a list row shows
// less. Longer text from outside is cut, never laid out whole.
constexpr qsizetype kZeichen = 1000;

// At most `zeichen` characters: a longer text ends in "…" in place of the rest.
QString gekuerzt(const QString& text, qsizetype zeichen = kZeichen);

// For a wrapped label: a word too long for any line (an address, a token)
// gets invisible break points (U+200B), so that it wraps rather than running
// off the edge.
QString umbrechbar(const QString& text);

// A tooltip that shows `text` as it is, line breaks and blanks kept, shortened.
// A carriage return breaks the line (CR LF once).
QString tooltip(const QString& text);

// A notification body: shortened, a NUL (where a D-Bus string would end) shown
// as U+FFFD, and for a service that reads markup with &, < and > as entities.
QString benachrichtigung(const QString& text, bool alsMarkup);

}  // namespace klartext
