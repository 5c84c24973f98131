// The vehicle cloud simulator over real HTTP on loopback: the session checks,
// the car on the manual clock and every kind of injected fault.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>
#include <functional>
#include <memory>

#include "carsim.h"
#include "core/clock.h"
#include "core/datumzeit.h"
#include "records/jsonleser.h"

using carsim::Calls;
using carsim::CarSim;
using carsim::Endpoint;
using carsim::Fault;

// Must stand in the global namespace, where QString lives: GoogleTest finds PrintTo by
// argument-dependent lookup, which would not look into the unnamed namespace below. With it a
// failed comparison shows the text in quotes.
void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace {

// Hands out the one application object of the process, built on the first call and kept for all
// tests.
QCoreApplication& app() {
    // QCoreApplication keeps references to argc and argv, so these are static as well and outlive
    // the call.
    static int argc = 1;
    static char name[] = "test_carsim";
    static char* argv[] = {name, nullptr};
    static QCoreApplication a(argc, argv);
    return a;
}

// What came back from one request. A status of 0 means that no HTTP answer arrived; `fehler` then
// tells why.
struct Antwort {
    int status = 0;
    QByteArray body;
    QNetworkReply::NetworkError fehler = QNetworkReply::NoError;
    // Real milliseconds, not time on the manual clock.
    qint64 ms = 0;

    // Parses without exceptions: a body that is no JSON gives a discarded value, which the fault
    // tests ask for with is_discarded().
    Json json() const { return Json::parse(body.toStdString(), nullptr, false); }
    // For answers known to be JSON with a `data` object. It parses the body anew on each call.
    Json attr() const { return json()["data"]["attributes"]; }
};

using Kopf = QList<QPair<QByteArray, QByteArray>>;

// Encodes names and values but not the separators, so a '&' or '=' inside a password cannot split
// a field. Example: {"ApiKey", "a b"} and {"include", "data"} give "ApiKey=a%20b&include=data". No
// fields give an empty body.
QByteArray form(const Kopf& felder) {
    QByteArray out;
    for (const auto& [k, v] : felder) {
        out += (out.isEmpty() ? "" : "&") + QUrl::toPercentEncoding(QString::fromUtf8(k)) + '=' +
               QUrl::toPercentEncoding(QString::fromUtf8(v));
    }
    return out;
}

// Fixture that gives each test a fresh simulator, car and manual clock. Time for the car moves
// only when a test calls uhr().vorstellen(), while the HTTP calls themselves run in real time.
class CarSimTest : public ::testing::Test {
  protected:
    CarSimTest() {
        app();
        // The clock is in place before the simulator is built, so whatever that reads of the time
        // is manual time, starting at 12:00.
        uhr_ = std::make_shared<ManualClock>(QDateTime(QDate(2026, 3, 10), QTime(12, 0)));
        setzeUhr(uhr_);
        sim_ = std::make_unique<CarSim>();  // on the program clock, jetzt()
        auto& car = sim_->car();
        // The expected numbers below follow from these values. Half a percent per minute means 10
        // points in 20 minutes and 100 minutes from 50 % to full; the delay and the climate time
        // are probed one second before their end and exactly at it.
        car.settings().chargeRatePerMinute = 0.5;
        car.settings().commandDelaySeconds = 30;
        car.settings().climateSeconds = 600;
        car.setLevel(50);
        car.setMileage(12000);
    }
    // The program's clock is global and would outlast the fixture, so it is given back here; the
    // next test sets its own.
    ~CarSimTest() override { setzeUhr(nullptr); }
    // Started here and not in the constructor because ASSERT_TRUE needs a function returning void.
    // When it fails, GoogleTest skips the test body.
    void SetUp() override { ASSERT_TRUE(sim_->start()); }

    CarSim& sim() { return *sim_; }
    ManualClock& uhr() { return *uhr_; }

    // Sends one request and blocks until it has finished, so that the tests read as plain
    // sequences. Every HTTP call of the fixture goes through here.
    Antwort senden(const QByteArray& method, const QString& url, const Kopf& kopf = {},
                   const QByteArray& body = {}, int timeoutMs = 5000) {
        QNetworkRequest req{QUrl(url)};
        // Also bounds the wait below: a request that gets no answer is aborted after this time,
        // which emits `finished` and ends the loop.
        req.setTransferTimeout(timeoutMs);
        for (const auto& [k, v] : kopf) {
            req.setRawHeader(k, v);
        }
        QElapsedTimer t;
        t.start();
        // Takes the verb as it is, so the same path serves GET, POST and deliberately wrong verbs.
        QNetworkReply* r = nam_.sendCustomRequest(req, method, body);
        QEventLoop loop;
        QObject::connect(r, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        // The network layer works only while an event loop runs, hence the nested one.
        loop.exec();
        Antwort a;
        // The attribute is unset when the connection broke before an answer, and toInt() then
        // gives 0.
        a.status = r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // An aborted reply is already closed and cannot be read; the body stays empty.
        if (r->isOpen()) {
            a.body = r->readAll();
        }
        a.fehler = r->error();
        a.ms = t.elapsed();
        r->deleteLater();
        return a;
    }

    // The settings hold a list of keys; the client side uses the first, so the list must not be
    // empty.
    QString key() const { return sim_->settings().gigyaKeys.first(); }

    // `sub` picks the identity host, such as "lb" or "accounts". A null `passwort` stands for the
    // right one from the settings; an empty but non-null string would be sent as it is.
    Antwort login(const QString& sub = QStringLiteral("lb"), QString passwort = {}) {
        const auto& s = sim_->settings();
        return senden("POST", sim_->identityBase(sub) + "/accounts.login",
                      {{"Content-Type", "application/x-www-form-urlencoded"}},
                      form({{"ApiKey", key().toUtf8()},
                            {"loginId", s.loginId.toUtf8()},
                            {"password", (passwort.isNull() ? s.password : passwort).toUtf8()},
                            {"include", "data"},
                            {"sessionExpiration", "60"}}));
    }
    // Trades the login token for an id token. Any text can be passed, which lets a test try an
    // unknown token.
    Antwort jwt(const QString& loginToken, const QString& sub = QStringLiteral("lb")) {
        return senden("POST", sim_->identityBase(sub) + "/accounts.getJWT",
                      {{"Content-Type", "application/x-www-form-urlencoded"}},
                      form({{"login_token", loginToken.toUtf8()},
                            {"ApiKey", key().toUtf8()},
                            {"fields", "data.personId,data.gigyaDataCenter"},
                            {"expiration", "87000"}}));
    }
    // Login and token; the id token is kept for the vehicle calls.
    void anmelden() {
        // A failed ASSERT leaves only this helper, not the calling test. Callers therefore wrap it
        // in ASSERT_NO_FATAL_FAILURE, or they would go on without a token.
        const Json l = login().json();
        ASSERT_EQ(l["statusCode"], 200);
        const Json j = jwt(QString::fromStdString(l["sessionInfo"]["cookieValue"])).json();
        ASSERT_EQ(j["statusCode"], 200);
        token_ = QString::fromStdString(j["id_token"]).toUtf8();
    }
    // Reads token_ afresh on each call, so a test can put another token there and the next vehicle
    // call carries it.
    Kopf kopf() const {
        return {{"apikey", sim_->settings().kamereonKey.toUtf8()},
                {"x-gigya-id_token", token_},
                {"Content-type", "application/vnd.api+json"}};
    }
    Antwort persons() {
        return senden("GET",
                      sim_->kamereonBase() + "/commerce/v1/persons/" + sim_->settings().personId +
                          "?country=DE",
                      kopf());
    }
    // The address exactly as the client builds it.
    QString carUrl(const QString& service, const QString& resource) const {
        // The VIN stands between service and resource, and the version belongs to the service:
        // battery() gives ".../kamereon/kca/car-adapter/v2/cars/<vin>/battery-status?country=DE".
        const auto& s = sim_->settings();
        return sim_->kamereonBase() + "/commerce/v1/accounts/" + s.accountId + "/kamereon/" +
               service + "/" + s.vin + "/" + resource + "?country=DE";
    }
    // The battery is read at version 2, unlike the other readings; at version 1 the simulator
    // answers 404.
    Antwort battery() {
        return senden("GET", carUrl("kca/car-adapter/v2/cars", "battery-status"), kopf());
    }
    Antwort cockpit() {
        return senden("GET", carUrl("kca/car-adapter/v1/cars", "cockpit"), kopf());
    }
    Antwort location() {
        return senden("GET", carUrl("kca/car-adapter/v1/cars", "location"), kopf());
    }
    Antwort hvac() {
        return senden("GET", carUrl("kca/car-adapter/v1/cars", "hvac-status"), kopf());
    }
    // `aktion` goes into the JSON text unescaped, so it must be a plain word such as "pause" or
    // "resume".
    Antwort laden(const char* aktion) {
        return senden(
            "POST", carUrl("kcm/v1/vehicles", "charge/pause-resume"), kopf(),
            QByteArray(R"({"data":{"type":"ChargePauseResume","attributes":{"action":")") + aktion +
                R"("}}})");
    }
    Antwort klima() {
        return senden(
            "POST", carUrl("kca/car-adapter/v1/cars", "actions/hvac-start"), kopf(),
            R"({"data":{"type":"HvacStart","attributes":{"action":"start","targetTemperature":"21"}}})");
    }

    // Calls an endpoint by its enum value, for the fault tests. `timeoutMs` reaches only the
    // battery call; the others keep the 5000 ms of senden(), so a test that relies on a short
    // time-out has to use Battery.
    Antwort rufe(Endpoint e, int timeoutMs = 5000) {
        switch (e) {
            case Endpoint::Login:
                return login();
            case Endpoint::Jwt:
                // No real login token is needed here: a refusal by the identity service is still a
                // JSON answer.
                return jwt(QStringLiteral("egal"));
            case Endpoint::Persons:
                return persons();
            case Endpoint::Battery:
                return senden("GET", carUrl("kca/car-adapter/v2/cars", "battery-status"), kopf(),
                              {}, timeoutMs);
            case Endpoint::Cockpit:
                return cockpit();
            case Endpoint::Location:
                return location();
            case Endpoint::Hvac:
                return hvac();
            case Endpoint::ChargeCommand:
                return laden("pause");
            case Endpoint::HvacCommand:
                return klima();
            // Endpoints without a call of their own lead to an address that belongs to none of the
            // services.
            default:
                return senden("GET", sim_->baseUrl() + "/nowhere");
        }
    }

    // Members are destroyed in reverse order: the network manager goes before the simulator it
    // talks to, and the simulator before the fixture's hold on the clock.
    std::shared_ptr<ManualClock> uhr_;
    std::unique_ptr<CarSim> sim_;
    QNetworkAccessManager nam_;
    // The id token of the last anmelden(), empty before it. Some tests overwrite it with an older
    // one.
    QByteArray token_;
};

// ---------------------------------------------------------------- session

TEST_F(CarSimTest, LoginTokenPersonsAndBatterySucceedAndAreJournalled) {
    // This login is separate from the one inside anmelden(), which is why the journal lists two
    // logins before the token call.
    const Json l = login().json();
    ASSERT_EQ(l["statusCode"], 200);
    EXPECT_EQ(l["data"]["personId"], sim().settings().personId.toStdString());
    ASSERT_NO_FATAL_FAILURE(anmelden());
    EXPECT_EQ(token_, sim().currentIdToken().toUtf8());

    const Antwort p = persons();
    ASSERT_EQ(p.status, 200);
    EXPECT_EQ(p.json()["accounts"][0]["accountId"], sim().settings().accountId.toStdString());
    EXPECT_EQ(p.json()["accounts"][0]["accountType"], "MYDACIA");

    const Antwort b = battery();
    ASSERT_EQ(b.status, 200);
    EXPECT_EQ(b.json()["data"]["type"], "Car");
    EXPECT_EQ(b.json()["data"]["id"], sim().settings().vin.toStdString());
    EXPECT_EQ(b.attr()["batteryLevel"], 50);

    const auto& j = sim().journal();
    EXPECT_EQ(j.sequence(), (std::vector<Endpoint>{Endpoint::Login, Endpoint::Login, Endpoint::Jwt,
                                                   Endpoint::Persons, Endpoint::Battery}));
    const auto* lg = j.last(Endpoint::Login);
    EXPECT_EQ(lg->host, "lb." + sim().settings().gigyaDomain);
    EXPECT_EQ(lg->path, "/accounts.login");
    EXPECT_EQ(lg->field("loginId"), sim().settings().loginId);
    EXPECT_EQ(lg->field("include"), "data");
    EXPECT_EQ(lg->field("sessionExpiration"), "60");
    const auto* bt = j.last(Endpoint::Battery);
    EXPECT_EQ(bt->method, "GET");
    EXPECT_EQ(bt->queryItem("country"), "DE");
    // The header was sent in lower case; asking in upper case checks that the journal's lookup
    // ignores case.
    EXPECT_EQ(bt->header("X-GIGYA-ID_TOKEN"), QString::fromUtf8(token_));
    EXPECT_EQ(bt->status, 200);
    // Exact equality holds because the manual clock has not moved since the call.
    EXPECT_EQ(bt->time, uhr().jetzt());

    CarSim zweiter;
    EXPECT_FALSE(zweiter.start(sim().port())) << "the port is taken";
}

// Each wrong request has to be refused with the status that fits its fault: 401 for credentials,
// account or VIN, 404 for an address that is not served, 400 for the missing country.
TEST_F(CarSimTest, VehicleCallsWithWrongCredentialsOrAddressesAreRefused) {
    ASSERT_NO_FATAL_FAILURE(anmelden());
    const auto& s = sim().settings();
    const QString base = sim().kamereonBase() + "/commerce/v1/accounts/";
    struct Fall {
        const char* name;
        QString url;
        Kopf kopf;
        int status;
    };
    const Kopf falscherKey{{"apikey", "wrong"}, {"x-gigya-id_token", token_}};
    const Kopf falschesToken{{"apikey", s.kamereonKey.toUtf8()}, {"x-gigya-id_token", "eyJ.x.y"}};
    // The rows also pin the order of the checks. The charge address is asked with GET and still
    // gives 404, not 405, and the last row lacks the country too but gives 404, not 400: the
    // address is judged first.
    const std::vector<Fall> faelle{
        {"wrong token", carUrl("kca/car-adapter/v2/cars", "battery-status"), falschesToken, 401},
        {"wrong api key", carUrl("kca/car-adapter/v2/cars", "battery-status"), falscherKey, 401},
        {"wrong account",
         base + "A-other/kamereon/kca/car-adapter/v2/cars/" + s.vin + "/battery-status?country=DE",
         kopf(), 401},
        {"wrong VIN",
         base + s.accountId + "/kamereon/kca/car-adapter/v2/cars/VF0000/battery-status?country=DE",
         kopf(), 401},
        {"persons with wrong token",
         sim().kamereonBase() + "/commerce/v1/persons/" + s.personId + "?country=DE", falschesToken,
         401},
        {"battery at version 1", carUrl("kca/car-adapter/v1/cars", "battery-status"), kopf(), 404},
        {"charge under car-adapter", carUrl("kca/car-adapter/v1/cars", "charge/pause-resume"),
         kopf(), 404},
        {"no country", carUrl("kca/car-adapter/v1/cars", "cockpit").section('?', 0, 0), kopf(),
         400},
        {"other host", sim().baseUrl() + "/api.example.invalid/commerce/v1/persons/" + s.personId,
         kopf(), 404},
    };
    for (const auto& f : faelle) {
        EXPECT_EQ(senden("GET", f.url, f.kopf).status, f.status) << f.name;
    }
    // Shows that the refusals came from the altered parts and that they did not cost the session
    // its token.
    EXPECT_EQ(battery().status, 200) << "the valid request still passes";
}

// The identity service reports refusals in the body's `statusCode` while the HTTP status stays
// 200, so these checks read the body. The vehicle service uses the HTTP status itself.
TEST_F(CarSimTest, IdentityRefusesBadCredentialsAndStaleTokens) {
    EXPECT_EQ(login("lb", "falsch").json()["statusCode"], 403);
    EXPECT_EQ(login("lb", "falsch").status, 200) << "the identity service refuses inside the body";
    EXPECT_EQ(jwt("st2.unknown").json()["statusCode"], 403);
    // Login name and password are right here; only the key is wrong, and that gives 400 instead of
    // 403.
    const Antwort schluessel = senden("POST", sim().identityBase("lb") + "/accounts.login", {},
                                      form({{"ApiKey", "3_wrong"},
                                            {"loginId", sim().settings().loginId.toUtf8()},
                                            {"password", sim().settings().password.toUtf8()}}));
    EXPECT_EQ(schluessel.json()["statusCode"], 400);

    // In demo mode a wrong password is accepted. It is switched off again so that the token checks
    // below run under the normal rules.
    sim().settings().demo = true;
    EXPECT_EQ(login("accounts", "beliebig").json()["statusCode"], 200);
    sim().settings().demo = false;

    // A second login makes the first id token worthless, unless older tokens are kept.
    ASSERT_NO_FATAL_FAILURE(anmelden());
    const QByteArray erstes = token_;
    ASSERT_NO_FATAL_FAILURE(anmelden());
    EXPECT_NE(token_, erstes);
    EXPECT_EQ(battery().status, 200);
    // Puts the first token back after the second login; the same call that just passed is now
    // refused.
    token_ = erstes;
    EXPECT_EQ(battery().status, 401);

    // Set before both of the following logins, so the earlier of the two tokens survives the later
    // login.
    sim().settings().keepOlderTokens = true;
    ASSERT_NO_FATAL_FAILURE(anmelden());
    const QByteArray zweites = token_;
    ASSERT_NO_FATAL_FAILURE(anmelden());
    token_ = zweites;
    EXPECT_EQ(battery().status, 200);
    // Revokes the kept tokens too, although keepOlderTokens is still on.
    sim().invalidateTokens();
    EXPECT_EQ(battery().status, 401);
}

// Switching off one identity host must leave the other working, so that a client can move on to
// it.
TEST_F(CarSimTest, SwitchedOffIdentityHostAnswersWithoutJson) {
    sim().switchOffIdentityHost("lb", 503);
    const Antwort aus = login("lb");
    EXPECT_EQ(aus.status, 503);
    EXPECT_TRUE(aus.json().is_discarded());
    EXPECT_EQ(login("accounts").json()["statusCode"], 200);
    sim().switchOnIdentityHost("lb");
    EXPECT_EQ(login("lb").json()["statusCode"], 200);
    // The three are "lb" switched off, "accounts", and "lb" switched on again: a call to a
    // switched-off host is journalled as well.
    EXPECT_EQ(sim().journal().count(Endpoint::Login), 3);
}

// ---------------------------------------------------------------- the car

TEST_F(CarSimTest, ChargesOnTheProgramClockAndStopsWhenFull) {
    ASSERT_NO_FATAL_FAILURE(anmelden());
    sim().car().plugIn();
    sim().car().startCharging();

    Antwort b = battery();
    // Searched in the raw bytes because after parsing 1.0 and 1 compare equal; the answer has to
    // carry the status as a real number.
    EXPECT_NE(b.body.indexOf("\"chargingStatus\":1.0"), -1) << b.body.toStdString();
    // 50 points are missing at 0.5 per minute: 100 minutes.
    EXPECT_EQ(b.attr()["chargingRemainingTime"], 100);

    // 20 minutes add 10 points, 50 to 60; the remaining 40 points take 80 minutes.
    uhr().vorstellen(20 * 60);
    b = battery();
    EXPECT_EQ(b.attr()["batteryLevel"], 60);
    EXPECT_EQ(b.attr()["plugStatus"], 1);
    EXPECT_EQ(b.attr()["chargingRemainingTime"], 80);
    EXPECT_EQ(b.attr()["batteryAutonomy"], 138);  // 60 % at 2.3 km per percent
    EXPECT_EQ(datumzeit::parseIso(QString::fromStdString(b.attr()["timestamp"])), uhr().jetzt());

    // Three hours would add 90 points where only 40 are missing. The level stops at 100 and
    // charging ends by itself, without a command.
    uhr().vorstellen(3 * 3600);
    b = battery();
    EXPECT_EQ(b.attr()["batteryLevel"], 100);
    EXPECT_NE(b.body.indexOf("\"chargingStatus\":0.0"), -1) << b.body.toStdString();
    EXPECT_EQ(b.attr()["chargingRemainingTime"], 0);
}

TEST_F(CarSimTest, PauseAndResumeTakeEffectAfterTheDelay) {
    ASSERT_NO_FATAL_FAILURE(anmelden());
    sim().car().plugIn();
    sim().car().startCharging();

    ASSERT_EQ(laden("pause").status, 200);
    EXPECT_EQ(laden("pause").json()["data"]["attributes"]["action"], "pause");
    // One second short of the 30 second delay the car must still be charging; the next second
    // completes it.
    uhr().vorstellen(29);
    EXPECT_EQ(battery().attr()["chargingStatus"], 1.0);
    uhr().vorstellen(1);
    // The half minute until the pause took hold added only 0.25 points, so the reported whole
    // level is still 50.
    Antwort b = battery();
    EXPECT_EQ(b.attr()["chargingStatus"], 0.0);
    // Paused and plugged in: the time a full charge would take.
    EXPECT_EQ(b.attr()["chargingRemainingTime"], 100);
    // Changes only what is reported: the same paused car now gives 0 instead of the 100 minutes.
    sim().car().settings().remainingZeroWhenPaused = true;
    EXPECT_EQ(battery().attr()["chargingRemainingTime"], 0);

    uhr().vorstellen(10 * 60);
    EXPECT_EQ(battery().attr()["batteryLevel"], 50) << "no charge while paused";
    ASSERT_EQ(laden("resume").status, 200);
    // The first 30 seconds pass before the resume takes hold; the 10 minutes after them add 5
    // points, 50.25 to 55.25, reported as 55.
    uhr().vorstellen(30 + 10 * 60);
    b = battery();
    EXPECT_EQ(b.attr()["chargingStatus"], 1.0);
    EXPECT_EQ(b.attr()["batteryLevel"], 55);
}

TEST_F(CarSimTest, MalformedCommandBodiesAreRefused) {
    ASSERT_NO_FATAL_FAILURE(anmelden());
    const QString url = carUrl("kcm/v1/vehicles", "charge/pause-resume");
    // In order: no JSON at all, no type, a valid action under the wrong type, and the right type
    // with an unknown action.
    for (const QByteArray& body :
         {QByteArray("pause"), QByteArray(R"({"data":{}})"),
          QByteArray(R"({"data":{"type":"HvacStart","attributes":{"action":"pause"}}})"),
          QByteArray(R"({"data":{"type":"ChargePauseResume","attributes":{"action":"stop"}}})")}) {
        EXPECT_EQ(senden("POST", url, kopf(), body).status, 400) << body.toStdString();
    }
    // The address is right and only the verb is wrong, hence 405.
    EXPECT_EQ(senden("GET", url, kopf()).status, 405);
    // An invalid value means that no change of charging is waiting for its delay to pass.
    EXPECT_FALSE(sim().car().pendingChargeChange().isValid()) << "a refused command does nothing";
}

TEST_F(CarSimTest, ClimateRunsForItsTimeThenStops) {
    ASSERT_NO_FATAL_FAILURE(anmelden());
    EXPECT_EQ(hvac().attr()["hvacStatus"], "off");
    ASSERT_EQ(klima().status, 200);
    EXPECT_EQ(sim().car().report().targetTemperature, "21");
    // The 600 seconds count from the command itself. Were the 30 second command delay added, the
    // climate would still be on at second 600.
    uhr().vorstellen(599);
    EXPECT_EQ(hvac().attr()["hvacStatus"], "on");
    uhr().vorstellen(1);
    const Antwort h = hvac();
    EXPECT_EQ(h.attr()["hvacStatus"], "off");
    EXPECT_EQ(datumzeit::parseIso(QString::fromStdString(h.attr()["lastUpdateTime"])),
              uhr().jetzt());
}

// Driving with the cable in also unplugs the car: no call here does it, yet plugStatus reads 0
// afterwards.
TEST_F(CarSimTest, DrivingMovesTheOdometerAndUsesTheBattery) {
    ASSERT_NO_FATAL_FAILURE(anmelden());
    sim().car().plugIn();
    const Json vorher = location().attr();
    sim().car().drive(42, 12.5);
    EXPECT_EQ(cockpit().attr()["totalMileage"], 12042);
    const Json b = battery().attr();
    // 50 minus 12.5 is 37.5; the answer gives whole points with the fraction cut off.
    EXPECT_EQ(b["batteryLevel"], 37);
    EXPECT_EQ(b["plugStatus"], 0);
    const Json nachher = location().attr();
    EXPECT_TRUE(nachher["gpsLatitude"].is_number_float());
    EXPECT_NE(nachher["gpsLatitude"], vorher["gpsLatitude"]);
}

// Reads the car directly without HTTP, so no login is needed.
TEST_F(CarSimTest, AutoStartChargesWhenPluggedIn) {
    sim().car().settings().autoStartWhenPlugged = true;
    sim().car().plugIn();
    uhr().vorstellen(60);
    EXPECT_TRUE(sim().car().report().charging);
    // A full minute at 0.5 per minute: charging began at the moment of plugging in, without the
    // command delay. report() keeps the fraction that the battery answer drops.
    EXPECT_DOUBLE_EQ(sim().car().report().level, 50.5);
}

// ---------------------------------------------------------------- faults

struct FaultFall {
    // Becomes part of the test's name, so it must be unique in the table and hold only letters,
    // digits and underscores.
    const char* name;
    Endpoint endpoint;
    Fault fault;
    // Judges only the faulty answer; the call after it is checked by the test itself.
    std::function<void(const Antwort&)> pruefe;
};

class CarSimFault : public CarSimTest, public ::testing::WithParamInterface<FaultFall> {};

// Checks one fault twice over: the first call must show it, the second must be free of it.
TEST_P(CarSimFault, HitsTheChosenEndpointOnce) {
    ASSERT_NO_FATAL_FAILURE(anmelden());
    const auto& f = GetParam();
    // Injected after anmelden(), which calls Login and Jwt itself and would otherwise use up a
    // fault meant for the call below.
    sim().injectNext(f.endpoint, 1, f.fault);
    // A client time-out below the slow answer's delay.
    const Antwort a = rufe(f.endpoint, 300);
    f.pruefe(a);
    const Antwort danach = rufe(f.endpoint);
    // Qt reports HTTP statuses from 400 up as errors too, so NoError also rules out a lingering
    // refusal.
    EXPECT_EQ(danach.fehler, QNetworkReply::NoError);
    EXPECT_FALSE(danach.json().is_discarded()) << "the fault is over after one call";
}

// Builds a check for the HTTP status alone. `s` is captured by value because the returned lambda
// outlives the call.
const auto status = [](int s) { return [s](const Antwort& a) { EXPECT_EQ(a.status, s); }; };

// One test per row; the last argument takes the row's name for the test's, so a failure reads
// "Kinds/CarSimFault.HitsTheChosenEndpointOnce/slow".
INSTANTIATE_TEST_SUITE_P(
    Kinds, CarSimFault,
    ::testing::Values(
        FaultFall{"refuse", Endpoint::Persons, Fault::refuse(403), status(403)},
        FaultFall{"server_error", Endpoint::Cockpit, Fault::serverError(502),
                  [](const Antwort& a) {
                      EXPECT_EQ(a.status, 502);
                      EXPECT_TRUE(a.json().is_discarded());
                  }},
        FaultFall{"not_json", Endpoint::Location, Fault::notJson(),
                  [](const Antwort& a) {
                      EXPECT_EQ(a.status, 200);
                      EXPECT_TRUE(a.json().is_discarded());
                  }},
        FaultFall{"slow", Endpoint::Battery, Fault::slow(900),
                  [](const Antwort& a) {
                      // The client gives up after 300 ms while the answer is held for 900 ms.
                      EXPECT_NE(a.fehler, QNetworkReply::NoError);
                      EXPECT_LT(a.ms, 900);
                  }},
        FaultFall{
            "drop", Endpoint::ChargeCommand, Fault::drop(),
            [](const Antwort& a) { EXPECT_EQ(a.fehler, QNetworkReply::RemoteHostClosedError); }},
        FaultFall{"identity_refusal_login", Endpoint::Login, Fault::identityRefusal(),
                  [](const Antwort& a) {
                      EXPECT_EQ(a.status, 200);
                      EXPECT_EQ(a.json()["statusCode"], 403);
                  }},
        FaultFall{"charging_status_integer", Endpoint::Battery, Fault::chargingStatusInteger(),
                  [](const Antwort& a) {
                      // The comma matters: it lets "0," match but not "0.0,", which is how the
                      // usual real number would appear.
                      EXPECT_NE(a.body.indexOf("\"chargingStatus\":0,"), -1);
                      EXPECT_TRUE(a.attr()["chargingStatus"].is_number_integer());
                  }},
        FaultFall{"no_remaining_time", Endpoint::Battery, Fault::noRemainingTime(),
                  [](const Antwort& a) {
                      EXPECT_EQ(a.status, 200);
                      EXPECT_FALSE(a.attr().contains("chargingRemainingTime"));
                      // The rest of the answer must remain, so that only the one field is gone.
                      EXPECT_TRUE(a.attr().contains("batteryLevel"));
                  }},
        FaultFall{
            "real_mileage", Endpoint::Cockpit, Fault::realMileage(),
            [](const Antwort& a) { EXPECT_NE(a.body.indexOf("\"totalMileage\":12345.6"), -1); }},
        FaultFall{"refuse_hvac_command", Endpoint::HvacCommand, Fault::refuse(400), status(400)}),
    [](const auto& info) { return std::string(info.param.name); });

// Call numbers start at 1 and count per endpoint: range(2, 3) includes both ends, and from(2)
// stays on until the faults are cleared.
TEST_F(CarSimTest, FaultsHitOnlyTheChosenCalls) {
    ASSERT_NO_FATAL_FAILURE(anmelden());
    sim().inject(Endpoint::Hvac, Fault::refuse(401), Calls::range(2, 3));
    sim().inject(Endpoint::Cockpit, Fault::serverError(), Calls::from(2));
    std::vector<int> hvacStatus, cockpitStatus;
    // The two endpoints are called in turn, so a count shared between them would shift the faults
    // and break the expected lists.
    for (int i = 0; i < 4; ++i) {
        hvacStatus.push_back(hvac().status);
        cockpitStatus.push_back(cockpit().status);
    }
    EXPECT_EQ(hvacStatus, (std::vector<int>{200, 401, 401, 200}));
    EXPECT_EQ(cockpitStatus, (std::vector<int>{200, 500, 500, 500}));
    EXPECT_EQ(battery().status, 200) << "other endpoints are untouched";

    sim().clearFaults();
    EXPECT_EQ(cockpit().status, 200);
    // This fault alters the mileage, which the location answer does not carry; inject() refuses
    // the pairing at once instead of leaving a fault without effect.
    EXPECT_THROW(sim().inject(Endpoint::Location, Fault::realMileage()), std::invalid_argument);
}

TEST_F(CarSimTest, SlowAnswerWithinTheTimeoutStillArrives) {
    ASSERT_NO_FATAL_FAILURE(anmelden());
    sim().injectNext(Endpoint::Battery, 1, Fault::slow(250));
    const Antwort a = rufe(Endpoint::Battery, 5000);
    EXPECT_EQ(a.status, 200);
    // The delay passes in real time; the manual clock stands still meanwhile, so the level remains
    // 50.
    EXPECT_GE(a.ms, 250);
    EXPECT_EQ(a.attr()["batteryLevel"], 50);
    EXPECT_EQ(sim().journal().last(Endpoint::Battery)->delayMs, 250);
}

TEST_F(CarSimTest, BrokenConnectionsLeaveTheCarAlone) {
    ASSERT_NO_FATAL_FAILURE(anmelden());
    // A hang-up without a byte may be resent by the network layer, so it stays on.
    sim().inject(Endpoint::ChargeCommand, Fault::hangUp());
    // Only that an error came is checked, not which one, since the kind can depend on how the
    // network layer deals with the lost connection.
    EXPECT_NE(laden("pause").fehler, QNetworkReply::NoError);
    sim().clearFaults();
    sim().injectNext(Endpoint::ChargeCommand, 1, Fault::drop());
    EXPECT_EQ(laden("resume").fehler, QNetworkReply::RemoteHostClosedError);
    // Neither the pause nor the resume may have been scheduled: a command whose connection broke
    // must not act on the car.
    EXPECT_FALSE(sim().car().pendingChargeChange().isValid());
    // Goes through all journalled attempts without expecting a number, because a resent request
    // adds entries. Status 0 records that no answer was sent.
    for (const auto& e : sim().journal().of(Endpoint::ChargeCommand)) {
        EXPECT_TRUE(e.dropped);
        EXPECT_EQ(e.status, 0);
    }
}

}  // namespace
