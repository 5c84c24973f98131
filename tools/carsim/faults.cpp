/*
 * Turns a one-line fault description into an endpoint, a fault and a range of calls, and maps
 * endpoints to their text names and back. The text is cut at its separators, each piece is read by
 * its own helper, and the fault is then checked against the endpoint. A piece that can't be read
 * becomes an empty optional, which makes the whole result empty. Nothing here keeps state between
 * calls.
 */
#include "faults.h"

#include <array>
#include <map>
#include <utility>

namespace carsim {

namespace {
// Both lookups below search this one table, so a name written out reads back as the same endpoint.
// A new endpoint needs a row here and a larger array size.
constexpr std::array<std::pair<Endpoint, const char*>, 10> namen{{
    {Endpoint::Login, "login"},
    {Endpoint::Jwt, "jwt"},
    {Endpoint::Persons, "persons"},
    {Endpoint::Battery, "battery"},
    {Endpoint::Cockpit, "cockpit"},
    {Endpoint::Location, "location"},
    {Endpoint::Hvac, "hvac"},
    {Endpoint::ChargeCommand, "charge"},
    {Endpoint::HvacCommand, "hvac-start"},
    {Endpoint::Other, "other"},
}};

// KIND with its VALUE; a value of 0 (or none) gives the kind's default.
std::optional<Fault> faultOfKind(const QString& art, int wert) {
    // Kinds whose factory has a default argument are called without a value, so that default stays
    // in faults.h; refuse and slow have none and get theirs here. FaultKind::Member has no entry
    // because it also needs a member name.
    const std::map<QString, Fault> arten{
        {QStringLiteral("refuse"), Fault::refuse(wert ? wert : 401)},
        {QStringLiteral("5xx"), Fault::serverError(wert ? wert : 500)},
        {QStringLiteral("notjson"), Fault::notJson()},
        {QStringLiteral("slow"), Fault::slow(wert ? wert : 60000)},
        {QStringLiteral("drop"), Fault::drop()},
        {QStringLiteral("hangup"), Fault::hangUp()},
        {QStringLiteral("identity403"), Fault::identityRefusal()},
        {QStringLiteral("chargingint"), Fault::chargingStatusInteger()},
        {QStringLiteral("noremaining"), Fault::noRemainingTime()},
        {QStringLiteral("realmileage"), Fault::realMileage()},
        {QStringLiteral("deepjson"), wert ? Fault::deepJson(wert) : Fault::deepJson()},
        {QStringLiteral("huge"), wert ? Fault::huge(wert) : Fault::huge()},
        {QStringLiteral("trickle"), wert ? Fault::trickle(wert) : Fault::trickle()},
        {QStringLiteral("endless"), Fault::endless()},
        {QStringLiteral("redirect"), wert ? Fault::redirect(wert) : Fault::redirect()},
    };
    const auto it = arten.find(art);
    return it == arten.end() ? std::nullopt : std::optional<Fault>(it->second);
}

// N, N-M or N- (from N on); all calls when empty.
std::optional<Calls> callsOf(const QString& text) {
    if (text.isEmpty()) {
        return Calls::all();
    }
    // toInt() gives 0 for text that is no number, so "-3" and "x" are refused along with 0: calls
    // count from 1.
    const int erster = text.section(QLatin1Char('-'), 0, 0).toInt();
    if (erster < 1) {
        return std::nullopt;
    }
    if (!text.contains(QLatin1Char('-'))) {
        return Calls::only(erster);
    }
    // Must come before the upper bound is read: "4-" has nothing after the dash, which would read
    // as 0 and be refused.
    if (text.endsWith(QLatin1Char('-'))) {
        return Calls::from(erster);
    }
    const int letzter = text.section(QLatin1Char('-'), 1).toInt();
    if (letzter < erster) {
        return std::nullopt;  // a range that no call could hit
    }
    return Calls::range(erster, letzter);
}

}  // namespace

QString endpointName(Endpoint e) {
    for (const auto& [ep, name] : namen) {
        if (ep == e) {
            return QString::fromLatin1(name);
        }
    }
    // Reached only by a value that has no row in the table.
    return QStringLiteral("other");
}

// The match is exact, including case; an unknown name gives an empty result, not Endpoint::Other.
std::optional<Endpoint> endpointFromName(const QString& name) {
    for (const auto& [ep, n] : namen) {
        if (name == QLatin1String(n)) {
            return ep;
        }
    }
    return std::nullopt;
}

bool Fault::fits(Endpoint e) const {
    switch (kind) {
        case FaultKind::IdentityRefusal:
            return e == Endpoint::Login || e == Endpoint::Jwt;
        case FaultKind::ChargingStatusInteger:
        case FaultKind::NoRemainingTime:
            return e == Endpoint::Battery;
        case FaultKind::RealMileage:
            return e == Endpoint::Cockpit;
        case FaultKind::Member:
            return (e == Endpoint::Battery || e == Endpoint::Cockpit) && memberName != nullptr;
        case FaultKind::Refuse:
        case FaultKind::ServerError:
            return status >= 100 && status <= 599;
        case FaultKind::Redirect:
            return status >= 300 && status <= 399;
        case FaultKind::DeepJson:
            return size >= 3;  // the top object, "data" and at least one array
        case FaultKind::Huge:
            return size >= 0;
        case FaultKind::Trickle:
            return delayMs >= 1;
        default:
            // NotJson, Slow, Drop, HangUp and Endless go with every endpoint, and their fields are
            // not checked here.
            return true;
    }
}

std::optional<FaultSpec> faultFromText(const QString& text) {
    const QString ziel = text.section(QLatin1Char('@'), 0, 0);
    const auto endpoint = endpointFromName(ziel.section(QLatin1Char(':'), 0, 0));
    // "battery:refuse=401@2-3" gives kind "refuse" with 401 and calls 2 to 3; without "=" the
    // value reads as 0, which selects the default.
    const auto fault =
        faultOfKind(ziel.section(QLatin1Char(':'), 1).section(QLatin1Char('='), 0, 0),
                    ziel.section(QLatin1Char('='), 1).toInt());
    const auto calls = callsOf(text.section(QLatin1Char('@'), 1));
    // The order matters: endpoint and fault must be known to hold values before fits()
    // dereferences them.
    if (!endpoint || !fault || !fault->fits(*endpoint) || !calls) {
        return std::nullopt;
    }
    return FaultSpec{*endpoint, *fault, *calls};
}

}  // namespace carsim
