#include "carsim.h"

#include <kelvaro_build.h>

#include <QHostAddress>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>
#include <algorithm>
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
           k == FaultKind::IdentityRefusal || k == FaultKind::DeepJson || k == FaultKind::Huge ||
           k == FaultKind::Redirect;
}

// The faults that change how the answer travels rather than what it says.
std::optional<Delivery> deliveryOf(FaultKind k) {
    switch (k) {
        case FaultKind::Drop:
            return Delivery::CutAfterHead;
        case FaultKind::HangUp:
            return Delivery::HangUp;
        case FaultKind::Trickle:
            return Delivery::Trickle;
        case FaultKind::Endless:
            return Delivery::Endless;
        default:
            return std::nullopt;
    }
}

bool has(const std::vector<Fault>& faults, FaultKind k) {
    return std::any_of(faults.begin(), faults.end(), [k](const Fault& f) { return f.kind == k; });
}

// The members that a Member fault names, set to its value where the body has them.
void setMembers(Json& attr, const std::vector<Fault>& faults) {
    for (const Fault& f : faults) {
        if (f.kind == FaultKind::Member && attr.contains(f.memberName)) {
            attr[f.memberName] = f.size;
        }
    }
}

Json vehicleError(const char* code, const QString& text) {
    return {{"errors", Json::array({{{"errorCode", code}, {"errorMessage", s(text)}}})}};
}

// A car's status resource: the attributes in the vehicle API's envelope.
QByteArray carDocument(const QString& vin, const Json& attributes) {
    return dump({{"data", {{"type", "Car"}, {"id", s(vin)}, {"attributes", attributes}}}});
}

// Arrays inside "data.attributes" to `depth` levels in all, then one more top-level
// key: a parser that recurses per level runs out of stack long before the end.
QByteArray deepDocument(int depth) {
    const int arrays = std::max(depth - 2, 1);
    QByteArray out;
    out.reserve(2 * arrays + 64);
    out += R"({"data":{"attributes":)";
    out += QByteArray(arrays, '[');
    out += QByteArray(arrays, ']');
    out += R"(},"after":true})";
    return out;
}

// Valid JSON of exactly `bytes` bytes (or the bare envelope, if that is longer).
QByteArray hugeDocument(int bytes) {
    const QByteArray vorne = R"({"data":{"type":"Car","attributes":{"filler":")";
    const QByteArray hinten = R"("}}})";
    const qsizetype fuellung = std::max<qsizetype>(bytes - vorne.size() - hinten.size(), 0);
    return vorne + QByteArray(fuellung, 'a') + hinten;
}

// The command's attributes when the body is the command document of `type`.
std::optional<Json> commandAttributes(const QByteArray& body, const char* type) {
    const Json rumpf = Json::parse(body.toStdString(), nullptr, false);
    if (rumpf.is_discarded() || !rumpf.is_object() || !rumpf.contains("data") ||
        !rumpf["data"].is_object() || rumpf["data"].value("type", Json()) != type ||
        !rumpf["data"].contains("attributes") || !rumpf["data"]["attributes"].is_object()) {
        return std::nullopt;
    }
    return rumpf["data"]["attributes"];
}

// The accepted command, echoed with an id of its own.
QByteArray commandDocument(const char* type, const QString& id, const Json& attributes) {
    return dump({{"data", {{"type", type}, {"id", s(id)}, {"attributes", attributes}}}});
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
    strangerServer_ =
        std::make_unique<SimHttpServer>([this](const HttpRequest& r) { return stranger(r); });
    port_ = server_->listen(QHostAddress::LocalHost, port);
    strangerPort_ = strangerServer_->listen(QHostAddress::LocalHost, 0);
    if (port_ == 0 || strangerPort_ == 0) {
        server_.reset();
        strangerServer_.reset();
        port_ = strangerPort_ = 0;
        return false;
    }
    return true;
}

QString CarSim::baseUrl() const {
    return QStringLiteral("http://127.0.0.1:%1").arg(port_);
}

QString CarSim::strangerUrl() const {
    return QStringLiteral("http://127.0.0.1:%1").arg(strangerPort_);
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

JournalEntry CarSim::entryOf(const HttpRequest& req) const {
    JournalEntry e;
    e.time = zeit_();
    e.method = QString::fromLatin1(req.method);
    // The original host is the first path segment.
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
    return e;
}

HttpAnswer CarSim::handle(const HttpRequest& req) {
    JournalEntry e = entryOf(req);
    e.call = ++calls_[e.endpoint];

    const HttpAnswer a = answer(e, faultsFor(e));
    e.dropped = a.delivery == Delivery::CutAfterHead || a.delivery == Delivery::HangUp;
    e.status = e.dropped ? 0 : a.status;
    e.delayMs = a.delayMs;
    journal_.add(e);
    if (onRequest) {
        onRequest(e);
    }
    return a;
}

std::vector<Fault> CarSim::faultsFor(const JournalEntry& e) const {
    std::vector<Fault> treffer;
    for (const auto& f : faults_) {
        if (f.endpoint == e.endpoint && f.calls.hits(e.call)) {
            treffer.push_back(f.fault);
        }
    }
    return treffer;
}

HttpAnswer CarSim::answer(const JournalEntry& e, const std::vector<Fault>& faults) {
    HttpAnswer a;
    Ruling r;
    const auto aus = hostsOff_.find(e.host.section(QLatin1Char('.'), 0, 0));
    if (isIdentity(e.endpoint) && aus != hostsOff_.end()) {
        // A switched-off load balancer: no identity service behind it, no JSON.
        r = {aus->second, "text/plain", "Service Unavailable"};
    } else {
        const Fault* antwort = nullptr;
        for (const auto& f : faults) {
            if (const auto weg = deliveryOf(f.kind)) {
                if (a.delivery == Delivery::Full) {
                    a.delivery = *weg;
                    a.trickleMs = f.delayMs;
                }
            } else if (f.kind == FaultKind::Slow) {
                a.delayMs += f.delayMs;
            } else if (!antwort && isAnswerFault(f.kind)) {
                antwort = &f;
            }
        }
        if (a.delivery == Delivery::CutAfterHead || a.delivery == Delivery::HangUp) {
            // Not served: a dropped command has no effect on the car. The head
            // announces a body, so that the cut is a transport error.
            r = {200, "application/json", R"({"data":{"type":"Car","attributes":{}}})"};
        } else if (a.delivery == Delivery::Endless) {
            // Not served either: a string member that never ends.
            r = {200, "application/json", R"({"data":{"type":"Car","attributes":{"filler":")"};
        } else {
            r = antwort ? faultAnswer(e, *antwort) : serve(e, faults);
        }
    }
    a.status = r.status;
    a.contentType = r.contentType;
    a.body = r.body;
    a.headers = r.headers;
    return a;
}

CarSim::Ruling CarSim::faultAnswer(const JournalEntry& e, const Fault& f) const {
    switch (f.kind) {
        case FaultKind::ServerError:
            return {f.status, "text/plain", "Internal Server Error"};
        case FaultKind::NotJson:
            return {200, "text/html", "<html><body>Wartungsarbeiten</body></html>"};
        case FaultKind::IdentityRefusal:
            return {200, "application/json",
                    dump({{"statusCode", 403},
                          {"errorCode", 403042},
                          {"errorMessage", "Invalid LoginID"},
                          {"statusReason", "Forbidden"}})};
        case FaultKind::DeepJson:
            return {200, "application/json", deepDocument(f.size)};
        case FaultKind::Huge:
            return {200, "application/json", hugeDocument(f.size)};
        case FaultKind::Redirect: {
            // The same address on the other host, so that a client that follows
            // it would send its keys and tokens there.
            const QString ziel = strangerUrl() + QLatin1Char('/') + e.host + e.path +
                                 (e.query.isEmpty() ? QString() : QLatin1Char('?') + e.query);
            return {f.status, "application/json", "{}", {{"Location", ziel.toUtf8()}}};
        }
        default:  // refuse
            if (isIdentity(e.endpoint)) {
                return {f.status, "application/json",
                        dump({{"statusCode", f.status},
                              {"errorCode", f.status * 1000},
                              {"errorMessage", "Refused"}})};
            }
            return {f.status, "application/json",
                    dump(vehicleError("err.tech.refused", QStringLiteral("Refused")))};
    }
}

HttpAnswer CarSim::stranger(const HttpRequest& req) {
    JournalEntry e = entryOf(req);
    e.status = 200;
    strangerJournal_.add(e);
    HttpAnswer a;
    a.body = "{}";
    return a;
}

CarSim::Ruling CarSim::serve(const JournalEntry& e, const std::vector<Fault>& faults) {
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

CarSim::Ruling CarSim::refused(int status, const char* code, const char* text) {
    return {status, "application/json", dump(vehicleError(code, QString::fromUtf8(text)))};
}

std::optional<CarSim::Ruling> CarSim::refusal(const JournalEntry& e) const {
    const CarAddress adresse = *parseCarAddress(e.path);
    const bool befehl =
        e.endpoint == Endpoint::ChargeCommand || e.endpoint == Endpoint::HvacCommand;
    if (e.method != QLatin1String(befehl ? "POST" : "GET")) {
        return refused(405, "err.func.405", "Method not allowed");
    }
    if (!authorised(e)) {
        return refused(401, "err.func.401", "Invalid apikey or token");
    }
    if (adresse.account != settings_.accountId) {
        return refused(401, "err.func.wired.forbidden", "Account not allowed");
    }
    if (!settings_.demo && adresse.vin != settings_.vin) {
        return refused(401, "err.func.wired.forbidden", "Vehicle not allowed for this account");
    }
    if (e.queryItem(QStringLiteral("country")).isEmpty()) {
        return refused(400, "err.func.400", "country missing");
    }
    return std::nullopt;
}

CarSim::Ruling CarSim::vehicle(const JournalEntry& e, const std::vector<Fault>& faults) {
    if (auto nein = refusal(e)) {
        return *nein;
    }
    const QString vin = parseCarAddress(e.path)->vin;
    switch (e.endpoint) {
        case Endpoint::Battery:
            return battery(vin, faults);
        case Endpoint::Cockpit:
            return cockpit(vin, faults);
        case Endpoint::Location:
            return location(vin);
        case Endpoint::Hvac:
            return hvacStatus(vin);
        case Endpoint::ChargeCommand:
            return chargeCommand(e);
        default:
            return hvacCommand(e);
    }
}

CarSim::Ruling CarSim::battery(const QString& vin, const std::vector<Fault>& faults) {
    const SimCar::Report r = car_.report();
    Json attr{
        {"timestamp", s(utcText(r.time))},      {"batteryLevel", r.batteryLevel},
        {"batteryAutonomy", r.batteryAutonomy}, {"plugStatus", r.plugStatus},
        {"chargingStatus", r.chargingStatus},   {"chargingRemainingTime", r.chargingRemainingTime}};
    if (has(faults, FaultKind::ChargingStatusInteger)) {
        attr["chargingStatus"] = 0;
    }
    if (has(faults, FaultKind::NoRemainingTime)) {
        attr.erase("chargingRemainingTime");
    }
    setMembers(attr, faults);
    return {200, "application/json", carDocument(vin, attr)};
}

CarSim::Ruling CarSim::cockpit(const QString& vin, const std::vector<Fault>& faults) {
    Json attr{{"totalMileage", car_.report().totalMileage}};
    if (has(faults, FaultKind::RealMileage)) {
        attr["totalMileage"] = 12345.6;
    }
    setMembers(attr, faults);
    return {200, "application/json", carDocument(vin, attr)};
}

CarSim::Ruling CarSim::location(const QString& vin) {
    const SimCar::Report r = car_.report();
    const Json attr{{"gpsLongitude", r.longitude},
                    {"gpsLatitude", r.latitude},
                    {"gpsDirection", s(r.direction)},
                    {"lastUpdateTime", s(utcText(r.positionTime))}};
    return {200, "application/json", carDocument(vin, attr)};
}

CarSim::Ruling CarSim::hvacStatus(const QString& vin) {
    const SimCar::Report r = car_.report();
    const Json attr{{"hvacStatus", r.climateOn ? "on" : "off"},
                    {"lastUpdateTime", s(utcText(r.climateChanged))}};
    return {200, "application/json", carDocument(vin, attr)};
}

CarSim::Ruling CarSim::chargeCommand(const JournalEntry& e) {
    const auto attr = commandAttributes(e.body, "ChargePauseResume");
    if (!attr) {
        return refused(400, "err.func.400", "Malformed command body");
    }
    const Json aktion = attr->value("action", Json());
    if (aktion != "pause" && aktion != "resume") {
        return refused(400, "err.func.400", "Unknown action");
    }
    car_.commandCharge(aktion == "resume");
    return {
        200, "application/json",
        commandDocument("ChargePauseResume", QStringLiteral("cmd-charge-%1").arg(e.call), *attr)};
}

CarSim::Ruling CarSim::hvacCommand(const JournalEntry& e) {
    const auto attr = commandAttributes(e.body, "HvacStart");
    if (!attr) {
        return refused(400, "err.func.400", "Malformed command body");
    }
    const Json aktion = attr->value("action", Json());
    const Json ziel = attr->value("targetTemperature", Json());
    if (aktion != "start" || !(ziel.is_string() || ziel.is_number())) {
        return refused(400, "err.func.400", "Unknown action");
    }
    car_.commandClimate(ziel.is_string() ? QString::fromStdString(ziel.get<std::string>())
                                         : QString::fromStdString(ziel.dump()));
    return {200, "application/json",
            commandDocument("HvacStart", QStringLiteral("cmd-hvac-%1").arg(e.call), *attr)};
}

}  // namespace carsim
