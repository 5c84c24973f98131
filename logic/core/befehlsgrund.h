#pragma once

#include <QByteArray>
#include <QString>

#include "core/erwartet.h"

// The commands the cloud client sends to the car. The values are bits, so a
// set of them fits one number.
enum class Befehlsart : unsigned { ladenStart = 1, ladenStopp = 2, klimaStart = 4 };

// Why a command did not take effect now, or why a user's command did not run.
struct Befehlsgrund {
    enum class Art {
        abgelehnt,        // the cloud answered with a status other than 200 (`status`)
        keineAntwort,     // no usable answer from the cloud (`text` says what failed)
        kontaktAus,       // the contact mode is Aus: nothing sent
        kontaktPause,     // contact paused for some hours: nothing sent
        keineAnmeldung,   // no session with the cloud: nothing sent
        naechsterZyklus,  // nothing due now; the minute cycle acts when it is
        nichtNoetig,      // the car already is as the command wants it
        ungueltig,        // a value the command does not take
        beschaeftigt,     // the same command is still running, or the program is ending
        fehler,           // an error ended it (`text`)
    };
    Befehlsgrund(Art a, int s = 0, QString t = {}) : art(a), status(s), text(std::move(t)) {}

    Art art;
    int status;
    QString text;

    bool operator==(const Befehlsgrund&) const = default;
};

// A command sent to the cloud: the answer's body when the car's cloud accepted it.
using Befehlsergebnis = Erwartet<QByteArray, Befehlsgrund>;
