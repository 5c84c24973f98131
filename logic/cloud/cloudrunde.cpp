/*
 * Tracks the runs going on and the standing of the session. A Runde alone owns its Stand and the
 * list holds weak pointers, so a run ends with its object and needs no signing off. The free
 * functions ask aktiv() for the newest living run. anmeldungVersucht and urteil move the session
 * between its states, and erneuerungNehmen reads them to allow a login.
 */
#include "cloud/cloudrunde.h"

#include <QDeadlineTimer>
#include <algorithm>
#include <vector>

#include "core/clock.h"
#include "core/laufzeit.h"

namespace cloud {

struct Runde::Stand {
    QDeadlineTimer frist;
    QDateTime bis;  // invalid: no end in program time
    bool anmeldungGescheitert = false;
    bool erneuert = false;
};

}  // namespace cloud

// The runs going on and the standing of the session, for the whole process.
struct CloudLage {
    enum class Sitzung { offen, abgelehnt, frischAngemeldet };

    std::vector<std::weak_ptr<cloud::Runde::Stand>> runden;  // oldest first
    Sitzung sitzung = Sitzung::offen;
    int rundenfristMs = cloud::rundenfristMs;
};

namespace cloud {

namespace {

CloudLage& lage() {
    auto& l = laufzeit().cloudLage;
    if (!l) {
        l = std::make_shared<CloudLage>();
    }
    return *l;
}

// The newest run still going, or none.
Runde::Stand* aktiv() {
    // Ended runs are removed only from the back, which is enough to find the newest. The returned
    // pointer does not keep the run alive, so use it at once and never across a wait.
    auto& runden = lage().runden;
    while (!runden.empty()) {
        if (const auto stand = runden.back().lock()) {
            return stand.get();
        }
        runden.pop_back();
    }
    return nullptr;
}

}  // namespace

Runde::Runde() : stand_(std::make_shared<Stand>()) {
    stand_->frist.setRemainingTime(lage().rundenfristMs);
    auto& runden = lage().runden;
    // Runs that ended out of order leave their places behind.
    runden.erase(
        std::remove_if(runden.begin(), runden.end(), [](const auto& r) { return r.expired(); }),
        runden.end());
    runden.push_back(stand_);
}

Runde::~Runde() = default;

void setzeRundenfrist(int millisekunden) {
    lage().rundenfristMs = millisekunden;
}

void begrenzeRunde(const QDateTime& bis) {
    if (Runde::Stand* r = aktiv()) {
        r->bis = bis;
    }
}

int restzeitMs(int hoechstens) {
    const Runde::Stand* r = aktiv();
    if (r != nullptr && r->bis.isValid() && jetzt() >= r->bis) {
        return 0;
    }
    if (r == nullptr || r->frist.isForever()) {
        return hoechstens;
    }
    // With 7000 ms left and 30000 allowed the result is 7000; a passed deadline gives 0.
    return int(std::min<qint64>(hoechstens, r->frist.remainingTime()));
}

bool anmeldungFrei() {
    const Runde::Stand* r = aktiv();
    return r == nullptr || !r->anmeldungGescheitert;
}

void anmeldungVersucht(bool ok) {
    if (Runde::Stand* r = aktiv(); r != nullptr && !ok) {
        r->anmeldungGescheitert = true;
    }
    // Set after a failed login too, so a refusal that follows counts as one after a login.
    lage().sitzung = CloudLage::Sitzung::frischAngemeldet;
}

Urteil urteil(int status) {
    auto& sitzung = lage().sitzung;
    if (status == 200) {
        sitzung = CloudLage::Sitzung::offen;
        return Urteil::angenommen;
    }
    if (status != 401 && status != 403) {
        return Urteil::anderes;
    }
    // Read before the state is overwritten: after one login, two refusals in a row give
    // abgelehntNachAnmeldung, then abgelehnt.
    const bool nachAnmeldung = sitzung == CloudLage::Sitzung::frischAngemeldet;
    sitzung = CloudLage::Sitzung::abgelehnt;
    return nachAnmeldung ? Urteil::abgelehntNachAnmeldung : Urteil::abgelehnt;
}

bool erneuerungNehmen() {
    if (lage().sitzung != CloudLage::Sitzung::abgelehnt || !anmeldungFrei()) {
        return false;
    }
    Runde::Stand* r = aktiv();
    // Outside a run nothing counts the renewals; the refused state alone decides.
    if (r == nullptr) {
        return true;
    }
    if (r->erneuert) {
        return false;
    }
    r->erneuert = true;
    return true;
}

}  // namespace cloud
