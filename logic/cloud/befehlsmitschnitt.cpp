/*
 * Constructor and destructor keep a list of the living recorders, through which melde reaches each
 * of them.
 */
#include "cloud/befehlsmitschnitt.h"

#include <algorithm>
#include <vector>

namespace {

// The living ones; all on the one thread of the program.
std::vector<Befehlsmitschnitt*>& mitschnitte() {
    static std::vector<Befehlsmitschnitt*> m;
    return m;
}

}  // namespace

Befehlsmitschnitt::Befehlsmitschnitt() {
    mitschnitte().push_back(this);
}

Befehlsmitschnitt::~Befehlsmitschnitt() {
    auto& m = mitschnitte();
    // A pointer left behind would make the next melde write into a destroyed object.
    m.erase(std::remove(m.begin(), m.end(), this), m.end());
}

std::optional<Befehlsergebnis> Befehlsmitschnitt::ergebnis(Befehlsart art) const {
    const auto it = ergebnisse_.find(art);
    if (it == ergebnisse_.end()) {
        return std::nullopt;
    }
    return it->second;
}

void Befehlsmitschnitt::melde(Befehlsart art, const Befehlsergebnis& ergebnis) {
    for (Befehlsmitschnitt* m : mitschnitte()) {
        // An accepted result is final, a failed one is replaced: failed, accepted, failed leaves
        // accepted.
        const auto it = m->ergebnisse_.find(art);
        if (it == m->ergebnisse_.end()) {
            m->ergebnisse_.emplace(art, ergebnis);
        } else if (!it->second) {
            it->second = ergebnis;
        }
    }
}
