#pragma once

#include <QString>
#include <climits>
#include <optional>

namespace carsim {

// The requests the simulator tells apart; faults and the journal are kept per endpoint.
enum class Endpoint {
    Login,          // identity: accounts.login
    Jwt,            // identity: accounts.getJWT
    Persons,        // vehicle API: account lookup
    Battery,        // battery-status (v2)
    Cockpit,        // cockpit
    Location,       // location
    Hvac,           // hvac-status
    ChargeCommand,  // charge/pause-resume
    HvacCommand,    // actions/hvac-start
    Other,          // anything else: wrong host, address or method
};

// "login", "jwt", "persons", "battery", "cockpit", "location", "hvac", "charge",
// "hvac-start", "other".
QString endpointName(Endpoint e);
std::optional<Endpoint> endpointFromName(const QString& name);

// Which calls of an endpoint a fault hits. Calls are numbered from 1 per endpoint
// over the simulator's whole life.
struct Calls {
    int first = 1;
    int last = INT_MAX;

    static Calls all() { return {}; }
    static Calls only(int n) { return {n, n}; }
    static Calls range(int first, int last) { return {first, last}; }
    static Calls from(int n) { return {n, INT_MAX}; }
    bool hits(int call) const { return call >= first && call <= last; }
};

enum class FaultKind {
    Refuse,                 // the chosen HTTP status with an error body
    ServerError,            // a 5xx with a plain text body, as a failing gateway sends it
    NotJson,                // HTTP 200 with a body that is no JSON
    Slow,                   // the normal answer, after a delay in real milliseconds
    Drop,                   // head of an answer, then the connection closes: one transport error
    HangUp,                 // close without a byte; the client's network layer may resend
    IdentityRefusal,        // identity only: HTTP 200 but "statusCode" 403
    ChargingStatusInteger,  // battery only: "chargingStatus" written as the integer 0
    NoRemainingTime,        // battery only: no "chargingRemainingTime"
    RealMileage,            // cockpit only: "totalMileage" 12345.6
    Member,  // battery or cockpit: one integer member of the normal body set to `size`
    // Hostile replies, for every endpoint:
    DeepJson,  // HTTP 200, a JSON body nested `size` levels deep, then one more top-level key
    Huge,      // HTTP 200, a valid JSON body of `size` bytes: one long string member
    Trickle,   // the normal head at once, then the body one byte every `delayMs` real ms
    Endless,   // HTTP 200, head without Content-Length, then bytes until the client closes
    Redirect,  // the chosen 3xx status with a Location on the simulator's second listener
};

struct Fault {
    FaultKind kind = FaultKind::Refuse;
    int status = 0;
    int delayMs = 0;
    int size = 0;                      // depth of DeepJson, bytes of Huge, the value of Member
    const char* memberName = nullptr;  // Member: which one

    static Fault refuse(int status) { return {FaultKind::Refuse, status, 0}; }
    static Fault serverError(int status = 500) { return {FaultKind::ServerError, status, 0}; }
    static Fault notJson() { return {FaultKind::NotJson, 200, 0}; }
    static Fault slow(int delayMs) { return {FaultKind::Slow, 0, delayMs}; }
    static Fault drop() { return {FaultKind::Drop, 0, 0}; }
    static Fault hangUp() { return {FaultKind::HangUp, 0, 0}; }
    static Fault identityRefusal() { return {FaultKind::IdentityRefusal, 200, 0}; }
    static Fault chargingStatusInteger() { return {FaultKind::ChargingStatusInteger, 0, 0}; }
    static Fault noRemainingTime() { return {FaultKind::NoRemainingTime, 0, 0}; }
    static Fault realMileage() { return {FaultKind::RealMileage, 0, 0}; }
    // A value the car could never report, e.g. member("batteryLevel", 2147483647).
    static Fault member(const char* name, int value) {
        return {FaultKind::Member, 0, 0, value, name};
    }
    static Fault deepJson(int depth = 100000) { return {FaultKind::DeepJson, 200, 0, depth}; }
    static Fault huge(int bytes = 5 * 1024 * 1024) { return {FaultKind::Huge, 200, 0, bytes}; }
    static Fault trickle(int delayMs = 5000) { return {FaultKind::Trickle, 0, delayMs}; }
    static Fault endless() { return {FaultKind::Endless, 200, 0}; }
    static Fault redirect(int status = 307) { return {FaultKind::Redirect, status, 0}; }

    // False for a value variant on an endpoint that has no such value, and for
    // values out of range (status class, depth, size, delay).
    bool fits(Endpoint e) const;
};

// One fault as the command line names it, ENDPOINT:KIND[=VALUE][@CALLS], e.g.
// battery:refuse=401@2-3, cockpit:5xx=502@4-, login:redirect=302@1, persons:deepjson.
// KIND: refuse=STATUS (401), 5xx=STATUS (500), notjson, slow=MS (60000), drop,
// hangup, identity403, chargingint, noremaining, realmileage, deepjson=DEPTH
// (100000), huge=BYTES (5 MiB), trickle=MS (5000), endless, redirect=STATUS (307).
// A value of 0 or none gives the default. CALLS: N, N-M or N- (from N on); all
// calls if left out. Empty for anything malformed or a fault the endpoint lacks.
struct FaultSpec {
    Endpoint endpoint;
    Fault fault;
    Calls calls;
};
std::optional<FaultSpec> faultFromText(const QString& text);

}  // namespace carsim
