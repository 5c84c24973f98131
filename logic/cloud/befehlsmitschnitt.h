#pragma once

#include <map>
#include <optional>

#include "core/befehlsgrund.h"

// Takes down what became of every command the cloud client sends while it
// lives, wherever in the program it was sent: a charge rule deep inside an
// evaluation does not pass its command's result on, yet the user's command
// that started the evaluation wants to tell what happened. Several may live
// at once (a command and a minute cycle); each hears every command.
class Befehlsmitschnitt {
  public:
    Befehlsmitschnitt();
    ~Befehlsmitschnitt();
    Befehlsmitschnitt(const Befehlsmitschnitt&) = delete;
    Befehlsmitschnitt& operator=(const Befehlsmitschnitt&) = delete;

    // What became of the commands of that kind sent meanwhile: an accepted
    // one if the car's cloud took any (the car got it), else the last one;
    // none when none was sent.
    std::optional<Befehlsergebnis> ergebnis(Befehlsart art) const;

    // The cloud client reports every command here.
    static void melde(Befehlsart art, const Befehlsergebnis& ergebnis);

  private:
    std::map<Befehlsart, Befehlsergebnis> ergebnisse_;
};
