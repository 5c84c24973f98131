#include "carsim.h"

#include <kelvaro_build.h>

#include <QHostAddress>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>
#include <stdexcept>
#include "core/clock.h"
#include "records/jsonleser.h"

namespace carsim {

namespace {

QString defaultKamereonHost() {
    const QUrl u(QString::fromUtf8(kelvaro::build::kamereonUrl));
    return u.port() < 0 ? u.host() : u.host() + QLatin1Char(':') + QString::number(u.port());
}

QString utcText(const QDateTime& t) {
    return t.toUTC().toString(Qt::ISODateWithMs);
}

std::string s(const QString& q) {
    return q.toStdString();
}

QByteArray dump(const Json& j) {
    return QByteArray::fromStdString(j.dump());
}

// application/x-www-form-urlencoded as the form standard has it: "+" is a blank.
QList<QPair<QString, QString>> decodeForm(const QByteArray& body) {
    QList<QPair<QString, QString>> out;
    const auto decode = [](QByteArray part) {
        part.replace('+', ' ');
        return QString::fromUtf8(QByteArray::fromPercentEncoding(part));
    };
    for (const QByteArray& paar : body.split('&')) {
        if (paar.isEmpty()) {
            continue;
        }
        const qsizetype gleich = paar.indexOf('=');
        out.append({decode(gleich < 0 ? paar : paar.left(gleich)),
                    gleich < 0 ? QString() : decode(paar.mid(gleich + 1))});
    }
    return out;
}

// The parts of a car resource address:
// /commerce/v1/accounts/<account>/kamereon/<service>/<vin>/<resource>
struct CarAddress {
    QString account;
    QString service;
    QString vin;
    QString resource;
};

std::optional<CarAddress> parseCarAddress(const QString& path) {
    static const QRegularExpression form(QStringLiteral(
        R"(^/commerce/v1/accounts/([^/]+)/kamereon/(kca/car-adapter/v[12]/cars|kcm/v1/vehicles)/([^/]+)/(.+)$)"));
    const auto m = form.match(path);
    if (!m.hasMatch()) {
        return std::nullopt;
    }
    return CarAddress{m.captured(1), m.captured(2), m.captured(3), m.captured(4)};
}

Endpoint carEndpoint(const CarAddress& a) {
    static const std::map<std::pair<QString, QString>, Endpoint> tafel{
        {{QStringLiteral("kca/car-adapter/v2/cars"), QStringLiteral("battery-status")},
         Endpoint::Battery},
        {{QStringLiteral("kca/car-adapter/v1/cars"), QStringLiteral("cockpit")}, Endpoint::Cockpit},
        {{QStringLiteral("kca/car-adapter/v1/cars"), QStringLiteral("location")},
         Endpoint::Location},
        {{QStringLiteral("kca/car-adapter/v1/cars"), QStringLiteral("hvac-status")},
         Endpoint::Hvac},
        {{QStringLiteral("kca/car-adapter/v1/cars"), QStringLiteral("actions/hvac-start")},
         Endpoint::HvacCommand},
        {{QStringLiteral("kcm/v1/vehicles"), QStringLiteral("charge/pause-resume")},
         Endpoint::ChargeCommand},
    };
    const auto it = tafel.find({a.service, a.resource});
    return it == tafel.end() ? Endpoint::Other : it->second;
}

bool isIdentity(Endpoint e) {
    return e == Endpoint::Login || e == Endpoint::Jwt;
}

bool isAnswerFault(FaultKind k) {
    return k == FaultKind::Refuse || k == FaultKind::ServerError || k == FaultKind::NotJson ||
           k == FaultKind::IdentityRefusal;
}

Json vehicleError(const char* code, const QString& text) {
    return {{"errors", Json::array({{{"errorCode", code}, {"errorMessage", s(text)}}})}};
}

}  // namespace

CarSim::CarSim(TimeSource zeit)
    : zeit_(zeit ? std::move(zeit) : TimeSource([] { return jetzt(); })), car_(zeit_) {
    namespace b = kelvaro::build;
    settings_.gigyaDomain = QString::fromUtf8(b::gigyaDomain);
    for (const char* k :
         {b::gigyaKeyDE, b::gigyaKeyAT, b::gigyaKeySE, b::gigyaKeyGB, b::gigyaKeyIT}) {
        settings_.gigyaKeys.append(QString::fromUtf8(k));
    }
    settings_.kamereonHost = defaultKamereonHost();
    settings_.kamereonKey = QString::fromUtf8(b::kamereonKey);
}

CarSim::~CarSim() = default;

bool CarSim::start(quint16 port) {
    server_ = std::make_unique<SimHttpServer>([this](const HttpRequest& r) { return handle(r); });
    port_ = server_->listen(QHostAddress::LocalHost, port);
    if (port_ == 0) {
        server_.reset();
        return false;
    }
    return true;
}

QString CarSim::baseUrl() const {
    return QStringLiteral("http://127.0.0.1:%1").arg(port_);
}

QString CarSim::identityBase(const QString& subdomain) const {
    return baseUrl() + QLatin1Char('/') + subdomain + QLatin1Char('.') + settings_.gigyaDomain;
}

QString CarSim::kamereonBase() const {
    return baseUrl() + QLatin1Char('/') + settings_.kamereonHost;
}

void CarSim::switchOffIdentityHost(const QString& subdomain, int status) {
    hostsOff_[subdomain] = status;
}

void CarSim::switchOnIdentityHost(const QString& subdomain) {
    hostsOff_.erase(subdomain);
}

QString CarSim::currentIdToken() const {
    return idTokens_.isEmpty() ? QString() : idTokens_.last();
}

void CarSim::invalidateTokens() {
    loginTokens_.clear();
    idTokens_.clear();
}

void CarSim::inject(Endpoint e, Fault f, Calls calls) {
    if (!f.fits(e)) {
        throw std::invalid_argument("fault does not fit endpoint " + s(endpointName(e)));
    }
    faults_.push_back({e, f, calls});
}

void CarSim::injectNext(Endpoint e, int k, Fault f) {
    const int n = calls(e);
    inject(e, f, Calls::range(n + 1, n + k));
}

void CarSim::clearFaults() {
    faults_.clear();
}

int CarSim::calls(Endpoint e) const {
    const auto it = calls_.find(e);
    return it == calls_.end() ? 0 : it->second;
}

QString CarSim::issue(const QString& art) {
    ++issued_;
    auto* zufall = QRandomGenerator::global();
    QByteArray roh(24, Qt::Uninitialized);
    for (char& c : roh) {
        c = char(zufall->bounded(256));
    }
    const auto b64 = [](const QByteArray& d) {
        return QString::fromLatin1(
            d.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
    };
    if (art == QLatin1String("login")) {
        return QStringLiteral("st2.s.") + b64(roh) + QLatin1Char('.') + QString::number(issued_);
    }
    // Shaped like a signed JWT; the client treats it as opaque text.
    const Json kopf{{"alg", "RS256"}, {"typ", "JWT"}};
    const Json inhalt{
        {"sub", s(settings_.personId)}, {"iat", zeit_().toSecsSinceEpoch()}, {"jti", issued_}};
    return b64(dump(kopf)) + QLatin1Char('.') + b64(dump(inhalt)) + QLatin1Char('.') + b64(roh);
}

Endpoint CarSim::classify(const JournalEntry& e) const {
    const QString domain = QLatin1Char('.') + settings_.gigyaDomain;
    if (e.host == QLatin1String("lb") + domain || e.host == QLatin1String("accounts") + domain) {
        if (e.path == QLatin1String("/accounts.login")) {
            return Endpoint::Login;
        }
        if (e.path == QLatin1String("/accounts.getJWT")) {
            return Endpoint::Jwt;
        }
        return Endpoint::Other;
    }
    if (e.host != settings_.kamereonHost) {
        return Endpoint::Other;
    }
    static const QRegularExpression personen(QStringLiteral("^/commerce/v1/persons/[^/]+$"));
    if (personen.match(e.path).hasMatch()) {
        return Endpoint::Persons;
    }
    const auto adresse = parseCarAddress(e.path);
    return adresse ? carEndpoint(*adresse) : Endpoint::Other;
}

HttpAnswer CarSim::handle(const HttpRequest& req) {
    JournalEntry e;
    e.time = zeit_();
    e.method = QString::fromLatin1(req.method);
    const QString pfad = req.path.mid(req.path.startsWith(QLatin1Char('/')) ? 1 : 0);
    const qsizetype schraeg = pfad.indexOf(QLatin1Char('/'));
    e.host = schraeg < 0 ? pfad : pfad.left(schraeg);
    e.path = schraeg < 0 ? QStringLiteral("/") : pfad.mid(schraeg);
    e.query = req.query;
    e.headers = req.headers;
    e.body = req.body;
    e.endpoint = classify(e);
    if (isIdentity(e.endpoint)) {
        e.form = decodeForm(req.body);
    }
    e.call = ++calls_[e.endpoint];

    std::vector<Fault> treffer;
    for (const auto& f : faults_) {
        if (f.endpoint == e.endpoint && f.calls.hits(e.call)) {
            treffer.push_back(f.fault);
        }
    }

    HttpAnswer a;
    Ruling r;
    const QString sub = e.host.section(QLatin1Char('.'), 0, 0);
    const auto aus = hostsOff_.find(sub);
    if (isIdentity(e.endpoint) && aus != hostsOff_.end()) {
        // A switched-off load balancer: no identity service behind it, no JSON.
        r = {aus->second, "text/plain", "Service Unavailable"};
    } else {
        const Fault* antwort = nullptr;
        for (const auto& f : treffer) {
            if (f.kind == FaultKind::Drop || f.kind == FaultKind::HangUp) {
                if (a.delivery == Delivery::Full) {
                    a.delivery =
                        f.kind == FaultKind::Drop ? Delivery::CutAfterHead : Delivery::HangUp;
                }
            } else if (f.kind == FaultKind::Slow) {
                a.delayMs += f.delayMs;
            } else if (!antwort && isAnswerFault(f.kind)) {
                antwort = &f;
            }
        }
        if (a.delivery != Delivery::Full) {
            // Not served: a dropped command has no effect on the car. The head
            // announces a body, so that the cut is a transport error.
            r = {200, "application/json", R"({"data":{"type":"Car","attributes":{}}})"};
        } else if (!antwort) {
            r = serve(e, treffer);
        } else if (antwort->kind == FaultKind::ServerError) {
            r = {antwort->status, "text/plain", "Internal Server Error"};
        } else if (antwort->kind == FaultKind::NotJson) {
            r = {200, "text/html", "<html><body>Wartungsarbeiten</body></html>"};
        } else if (antwort->kind == FaultKind::IdentityRefusal) {
            r = {200, "application/json",
                 dump({{"statusCode", 403},
                       {"errorCode", 403042},
                       {"errorMessage", "Invalid LoginID"},
                       {"statusReason", "Forbidden"}})};
        } else if (isIdentity(e.endpoint)) {
            r = {antwort->status, "application/json",
                 dump({{"statusCode", antwort->status},
                       {"errorCode", antwort->status * 1000},
                       {"errorMessage", "Refused"}})};
        } else {
            r = {antwort->status, "application/json",
                 dump(vehicleError("err.tech.refused", QStringLiteral("Refused")))};
        }
    }

    a.status = r.status;
    a.contentType = r.contentType;
    a.body = r.body;
    e.dropped = a.delivery != Delivery::Full;
    e.status = e.dropped ? 0 : a.status;
    e.delayMs = a.delayMs;
    journal_.add(e);
    if (onRequest) {
        onRequest(e);
    }
    return a;
}

CarSim::Ruling CarSim::serve(JournalEntry& e, const std::vector<Fault>& faults) {
    switch (e.endpoint) {
        case Endpoint::Login:
        case Endpoint::Jwt:
            if (e.method != QLatin1String("POST")) {
                return {405, "application/json",
                        dump({{"statusCode", 405}, {"errorMessage", "Method not allowed"}})};
            }
            return e.endpoint == Endpoint::Login ? login(e) : jwt(e);
        case Endpoint::Persons:
            return persons(e);
        case Endpoint::Other:
            return {404, "application/json", dump(vehicleError("err.func.404", "Not found"))};
        default:
            return vehicle(e, faults);
    }
}

CarSim::Ruling CarSim::login(const JournalEntry& e) {
    const auto antwort = [this](Json j) {
        j["time"] = s(utcText(zeit_()));
        return Ruling{200, "application/json", dump(j)};
    };
    if (!settings_.gigyaKeys.contains(e.field(QStringLiteral("ApiKey")))) {
        return antwort({{"statusCode", 400},
                        {"errorCode", 400093},
                        {"errorMessage", "Invalid ApiKey parameter"}});
    }
    const bool passt =
        settings_.demo || (e.field(QStringLiteral("loginId")) == settings_.loginId &&
                           e.field(QStringLiteral("password")) == settings_.password);
    if (!passt) {
        return antwort(
            {{"statusCode", 403}, {"errorCode", 403042}, {"errorMessage", "Invalid LoginID"}});
    }
    loginTokens_.append(issue(QStringLiteral("login")));
    return antwort({{"callId", issued_},
                    {"errorCode", 0},
                    {"apiVersion", 2},
                    {"statusCode", 200},
                    {"statusReason", "OK"},
                    {"sessionInfo", {{"cookieValue", s(loginTokens_.last())}}},
                    {"data", {{"personId", s(settings_.personId)}, {"gigyaDataCenter", "eu1"}}}});
}

CarSim::Ruling CarSim::jwt(const JournalEntry& e) {
    Json j;
    if (!settings_.gigyaKeys.contains(e.field(QStringLiteral("ApiKey")))) {
        j = {{"statusCode", 400},
             {"errorCode", 400093},
             {"errorMessage", "Invalid ApiKey parameter"}};
    } else if (!loginTokens_.contains(e.field(QStringLiteral("login_token")))) {
        j = {{"statusCode", 403}, {"errorCode", 403005}, {"errorMessage", "Unauthorized user"}};
    } else {
        if (!settings_.keepOlderTokens) {
            idTokens_.clear();
        }
        idTokens_.append(issue(QStringLiteral("id")));
        j = {{"callId", issued_}, {"errorCode", 0},       {"apiVersion", 2},
             {"statusCode", 200}, {"statusReason", "OK"}, {"id_token", s(idTokens_.last())}};
    }
    j["time"] = s(utcText(zeit_()));
    return {200, "application/json", dump(j)};
}

bool CarSim::authorised(const JournalEntry& e) const {
    const QString token = e.header("x-gigya-id_token");
    return e.header("apikey") == settings_.kamereonKey && !token.isEmpty() &&
           idTokens_.contains(token);
}

CarSim::Ruling CarSim::persons(const JournalEntry& e) {
    if (e.method != QLatin1String("GET")) {
        return {405, "application/json", dump(vehicleError("err.func.405", "Method not allowed"))};
    }
    if (!authorised(e)) {
        return {401, "application/json",
                dump(vehicleError("err.func.401", "Invalid apikey or token"))};
    }
    if (e.queryItem(QStringLiteral("country")).isEmpty()) {
        return {400, "application/json", dump(vehicleError("err.func.400", "country missing"))};
    }
    if (e.path.section(QLatin1Char('/'), -1) != settings_.personId) {
        return {404, "application/json", dump(vehicleError("err.func.404", "Unknown person"))};
    }
    const std::string land = s(e.queryItem(QStringLiteral("country")));
    const Json konto{{"accountId", s(settings_.accountId)}, {"accountType", "MYDACIA"},
                     {"accountStatus", "ACTIVE"},           {"country", land},
                     {"personId", s(settings_.personId)},   {"relationType", "OWNER"}};
    const Json j{{"personId", s(settings_.personId)},
                 {"type", "I"},
                 {"country", land},
                 {"accounts", Json::array({konto})}};
    return {200, "application/json", dump(j)};
}

CarSim::Ruling CarSim::vehicle(const JournalEntry& e, const std::vector<Fault>& faults) {
    const auto fehler = [](int status, const char* code, const char* text) {
        return Ruling{status, "application/json",
                      dump(vehicleError(code, QString::fromUtf8(text)))};
    };
    const CarAddress adresse = *parseCarAddress(e.path);
    const bool befehl =
        e.endpoint == Endpoint::ChargeCommand || e.endpoint == Endpoint::HvacCommand;
    if (e.method != QLatin1String(befehl ? "POST" : "GET")) {
        return fehler(405, "err.func.405", "Method not allowed");
    }
    if (!authorised(e)) {
        return fehler(401, "err.func.401", "Invalid apikey or token");
    }
    if (adresse.account != settings_.accountId) {
        return fehler(401, "err.func.wired.forbidden", "Account not allowed");
    }
    if (!settings_.demo && adresse.vin != settings_.vin) {
        return fehler(401, "err.func.wired.forbidden", "Vehicle not allowed for this account");
    }
    if (e.queryItem(QStringLiteral("country")).isEmpty()) {
        return fehler(400, "err.func.400", "country missing");
    }
    const auto hat = [&faults](FaultKind k) {
        return std::any_of(faults.begin(), faults.end(),
                           [k](const Fault& f) { return f.kind == k; });
    };

    if (befehl) {
        const Json rumpf = Json::parse(e.body.toStdString(), nullptr, false);
        const bool ladung = e.endpoint == Endpoint::ChargeCommand;
        const char* typ = ladung ? "ChargePauseResume" : "HvacStart";
        if (rumpf.is_discarded() || !rumpf.is_object() || !rumpf.contains("data") ||
            !rumpf["data"].is_object() || rumpf["data"].value("type", Json()) != typ ||
            !rumpf["data"].contains("attributes") || !rumpf["data"]["attributes"].is_object()) {
            return fehler(400, "err.func.400", "Malformed command body");
        }
        const Json& attr = rumpf["data"]["attributes"];
        const Json aktion = attr.value("action", Json());
        if (ladung) {
            if (aktion != "pause" && aktion != "resume") {
                return fehler(400, "err.func.400", "Unknown action");
            }
            car_.commandCharge(aktion == "resume");
        } else {
            const Json ziel = attr.value("targetTemperature", Json());
            if (aktion != "start" || !(ziel.is_string() || ziel.is_number())) {
                return fehler(400, "err.func.400", "Unknown action");
            }
            car_.commandClimate(ziel.is_string() ? QString::fromStdString(ziel.get<std::string>())
                                                 : QString::fromStdString(ziel.dump()));
        }
        const Json j{
            {"data",
             {{"type", typ},
              {"id", s(QStringLiteral("cmd-%1-%2")
                           .arg(e.endpoint == Endpoint::ChargeCommand ? QStringLiteral("charge")
                                                                      : QStringLiteral("hvac"))
                           .arg(e.call))},
              {"attributes", attr}}}};
        return {200, "application/json", dump(j)};
    }

    const SimCar::Report r = car_.report();
    Json attr;
    switch (e.endpoint) {
        case Endpoint::Battery:
            attr = {{"timestamp", s(utcText(r.time))},
                    {"batteryLevel", r.batteryLevel},
                    {"batteryAutonomy", r.batteryAutonomy},
                    {"plugStatus", r.plugStatus},
                    {"chargingStatus", r.chargingStatus},
                    {"chargingRemainingTime", r.chargingRemainingTime}};
            if (hat(FaultKind::ChargingStatusInteger)) {
                attr["chargingStatus"] = 0;
            }
            if (hat(FaultKind::NoRemainingTime)) {
                attr.erase("chargingRemainingTime");
            }
            break;
        case Endpoint::Cockpit:
            attr = {{"totalMileage", r.totalMileage}};
            if (hat(FaultKind::RealMileage)) {
                attr["totalMileage"] = 12345.6;
            }
            break;
        case Endpoint::Location:
            attr = {{"gpsLongitude", r.longitude},
                    {"gpsLatitude", r.latitude},
                    {"gpsDirection", s(r.direction)},
                    {"lastUpdateTime", s(utcText(r.positionTime))}};
            break;
        default:  // hvac status
            attr = {{"hvacStatus", r.climateOn ? "on" : "off"},
                    {"lastUpdateTime", s(utcText(r.climateChanged))}};
            break;
    }
    const Json j{{"data", {{"type", "Car"}, {"id", s(adresse.vin)}, {"attributes", attr}}}};
    return {200, "application/json", dump(j)};
}

}  // namespace carsim
