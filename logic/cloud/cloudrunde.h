#pragma once

#include <QDateTime>
#include <memory>

// One run of cloud work: a minute cycle, an evaluate-now run, a command of the
// user. While a run lasts, its requests share one deadline, so a slow cloud
// cannot hold a cycle past the next minute; a login that failed is not tried
// again, so a login that trickles costs one request deadline per run, not one
// per query; and a session that the vehicle API refused is renewed at most
// once. Outside any run only the deadline of each single request holds.
//
// Runs may overlap (a refresh by the user during a cycle): the newest one
// still going is in force for every request until it ends.
namespace cloud {

class Runde {
  public:
    Runde();
    ~Runde();
    Runde(const Runde&) = delete;
    Runde& operator=(const Runde&) = delete;

    struct Stand;

  private:
    std::shared_ptr<Stand> stand_;
};

// The whole cloud work of one run, from its start: with the 30-second wait of
// a cycle's second pass, a cycle ends well within the next minute.
inline constexpr int rundenfristMs = 50000;
// Tests shorten it; it holds for runs started afterwards.
void setzeRundenfrist(int millisekunden);

// The current run talks to the car only until `bis` (program time); later
// requests find its deadline passed.
void begrenzeRunde(const QDateTime& bis);

// The time one more request may take, at most `hoechstens`; 0 once the
// current run's deadline has passed.
int restzeitMs(int hoechstens);

// Whether a login may go out: not after one that failed in this run.
bool anmeldungFrei();
// A login was tried, successfully or not; a refusal that follows it persists.
void anmeldungVersucht(bool ok);

// The vehicle API's verdict on the session, from the status of its answer.
enum class Urteil {
    angenommen,              // 200
    abgelehnt,               // 401 or 403 with no login since the last verdict
    abgelehntNachAnmeldung,  // 401 or 403 right after a login: a fresh login did not help
    anderes,                 // any other status: says nothing about the session
};
Urteil urteil(int status);

// A refused session waits for its renewal: true when the next request should
// log in first, at most once per run. Marks the renewal as used.
bool erneuerungNehmen();

}  // namespace cloud
