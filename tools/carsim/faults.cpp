#include "faults.h"

#include <array>
#include <utility>

namespace carsim {

namespace {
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
}  // namespace

QString endpointName(Endpoint e) {
    for (const auto& [ep, name] : namen) {
        if (ep == e) {
            return QString::fromLatin1(name);
        }
    }
    return QStringLiteral("other");
}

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
            return true;
    }
}

}  // namespace carsim
