// The vehicle cloud simulator over real HTTP on loopback: the session checks,
// the car on the manual clock and every kind of injected fault.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTcpSocket>
#include <QTimer>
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

// Needed for readable failure messages with QString. It belongs to the global namespace, as the
// type does, or GoogleTest's lookup by argument would miss it.
void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace {

// Creates the application object on the first call and returns the same one afterwards. Sockets,
// timers and event loops need it, so code that uses them calls this first. The arguments are
// static because QCoreApplication keeps a reference to argc and uses argv for as long as it lives.
QCoreApplication& app() {
    static int argc = 1;
    static char name[] = "test_carsim";
    static char* argv[] = {name, nullptr};
    static QCoreApplication a(argc, argv);
    return a;
}

struct Antwort {
    // Stays 0 when no HTTP status arrived, for example after a time-out or a dropped connection.
    int status = 0;
    QByteArray body;
    QNetworkReply::NetworkError fehler = QNetworkReply::NoError;
    qint64 ms = 0;
    // The raw redirect target, kept for the tests because the request helper does not follow it.
    QByteArray location;

    // Parses without exceptions: a body that is not JSON gives a discarded value, which the tests
    // check with is_discarded().
    Json json() const { return Json::parse(body.toStdString(), nullptr, false); }
    // A missing member yields null, because operator[] works on a temporary, non-const value and
    // inserts what is absent. On a discarded value it throws, so this is for answers known to hold
    // JSON.
    Json attr() const { return json()["data"]["attributes"]; }
};

using Kopf = QList<QPair<QByteArray, QByteArray>>;

// Encodes the pairs as a form body in the given order, with "&" from the second pair on. For
// example, the field "fields" with "data.personId,data.gigyaDataCenter" becomes
// "fields=data.personId%2Cdata.gigyaDataCenter".
QByteArray form(const Kopf& felder) {
    QByteArray out;
    for (const auto& [k, v] : felder) {
        out += (out.isEmpty() ? "" : "&") + QUrl::toPercentEncoding(QString::fromUtf8(k)) + '=' +
               QUrl::toPercentEncoding(QString::fromUtf8(v));
    }
    return out;
}

// Deepest nesting of arrays and objects, strings skipped.
int tiefe(const QByteArray& json) {
    // Counts brackets in one pass, so even 100000 levels use no call stack. {"a":[1]} gives 2: the
    // brace raises the depth to 1, the bracket to 2, and the closing ones lower it again.
    int jetzt = 0, tiefste = 0;
    bool imText = false;
    for (qsizetype i = 0; i < json.size(); ++i) {
        const char c = json[i];
        if (imText) {
            if (c == '\\') {
                // Skips the escaped character, so that \" inside a text does not end it and a
                // bracket after it is not counted by mistake.
                ++i;
            } else if (c == '"') {
                imText = false;
            }
        } else if (c == '"') {
            imText = true;
        } else if (c == '[' || c == '{') {
            tiefste = std::max(tiefste, ++jetzt);
        } else if (c == ']' || c == '}') {
            --jetzt;
        }
    }
    return tiefste;
}

// A client on a plain socket that sees the answer as it travels: head and body
// bytes as they arrive, and whether the server closed.
class RohClient {
  public:
    void senden(const QByteArray& method, const QString& url, const Kopf& kopf,
                const QByteArray& body) {
        const QUrl u(url);
        // Connects to loopback and takes only the port from the address. Host name and port still
        // travel in the Host header.
        s_.connectToHost(QHostAddress::LocalHost, quint16(u.port()));
        QByteArray anfrage = method + ' ' + u.path(QUrl::FullyEncoded).toUtf8() +
                             (u.hasQuery() ? '?' + u.query(QUrl::FullyEncoded).toUtf8() : "") +
                             " HTTP/1.1\r\nHost: " + u.authority().toUtf8() + "\r\n";
        for (const auto& [k, v] : kopf) {
            anfrage += k + ": " + v + "\r\n";
        }
        // The length is sent even for an empty body, as 0, so the server can tell where the
        // request ends.
        anfrage += "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
        // The connection may not be up yet; QTcpSocket holds the bytes and sends them once it is.
        s_.write(anfrage);
        seit_.start();
    }

    // Reads until `genug` holds or the server closes; gives up after ten seconds
    // so that a broken simulator fails the test instead of hanging it.
    void lies(const std::function<bool(const RohClient&)>& genug) {
        QEventLoop loop;
        // Takes whatever has arrived. Until the blank line is found, the bytes gather in roh_;
        // then they are split once into head and body, and later bytes go straight to the body.
        // The head may arrive in several pieces, or together with the start of the body.
        const auto nimm = [&] {
            const QByteArray neu = s_.readAll();
            if (!kopfFertig_) {
                roh_ += neu;
                const qsizetype ende = roh_.indexOf("\r\n\r\n");
                if (ende >= 0) {
                    // The 4 bytes of the separator stay with the head, so the body starts exactly
                    // at its first byte.
                    kopf = roh_.left(ende + 4);
                    body = roh_.mid(ende + 4);
                    kopfFertig_ = true;
                }
            } else {
                body += neu;
            }
            if (genug(*this)) {
                loop.quit();
            }
        };
        // Bytes may have arrived while no loop of this client was running, and readyRead is not
        // repeated for them, so they are fetched before waiting.
        nimm();
        // Checked again because quit() on a loop that is not yet running has no effect; without
        // this return, exec() would wait for more data although the condition holds.
        if (genug(*this)) {
            return;
        }
        // The loop is the context object, so these connections end with it. The lambdas refer to
        // local variables and must not be called after this function returns.
        QObject::connect(&s_, &QTcpSocket::readyRead, &loop, nimm);
        QObject::connect(&s_, &QTcpSocket::disconnected, &loop, [&] {
            // Fetches the last bytes before the close is noted, so an answer that ends with the
            // connection is complete.
            nimm();
            geschlossen = true;
            loop.quit();
        });
        QTimer::singleShot(10000, &loop, &QEventLoop::quit);
        loop.exec();
    }
    // abort() drops the connection at once without finishing pending writes, like a client that
    // simply goes away. Data already stored in kopf and body stays readable.
    void schliessen() { s_.abort(); }

    qint64 ms() const { return seit_.elapsed(); }  // since the request went out
    // In "HTTP/1.1 200 OK" the status follows the nine characters "HTTP/1.1 ", so it is characters
    // 9 to 11. An incomplete head gives 0.
    int status() const { return kopf.mid(9, 3).toInt(); }
    // Compares names without regard to case and includes the colon, so a name does not match a
    // longer one that begins the same way. trimmed() also removes the "\r" left over from the
    // split. An absent header gives an empty array.
    QByteArray header(const QByteArray& name) const {
        for (const QByteArray& zeile : kopf.split('\n')) {
            if (zeile.toLower().startsWith(name.toLower() + ':')) {
                return zeile.mid(name.size() + 1).trimmed();
            }
        }
        return {};
    }

    QByteArray kopf;  // status line and headers, empty until complete
    QByteArray body;
    bool geschlossen = false;

  private:
    QTcpSocket s_;
    QElapsedTimer seit_;
    // Used only until the head is complete; after that, nothing more is added to it.
    QByteArray roh_;
    bool kopfFertig_ = false;
};

// Starts a simulator for each test with a car of known state on a clock that moves only when the
// test moves it. The request helpers block until the answer is in. Calls to the vehicle endpoints
// need anmelden() first, because it fills in the token they send.
class CarSimTest : public ::testing::Test {
  protected:
    CarSimTest() {
        app();
        uhr_ = std::make_shared<ManualClock>(QDateTime(QDate(2026, 3, 10), QTime(12, 0)));
        // Installed before the simulator is created, since that reads the program clock.
        setzeUhr(uhr_);
        sim_ = std::make_unique<CarSim>();  // on the program clock, jetzt()
        // A redirect is the answer under test, never followed.
        nam_.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
        auto& car = sim_->car();
        // In percent points: 20 minutes of charging add 10. The expected levels and remaining
        // times further down follow from this rate and the start level of 50.
        car.settings().chargeRatePerMinute = 0.5;
        car.settings().commandDelaySeconds = 30;
        car.settings().climateSeconds = 600;
        car.setLevel(50);
        car.setMileage(12000);
    }
    // Takes the manual clock out of the global slot, so the next test does not inherit its time.
    ~CarSimTest() override { setzeUhr(nullptr); }
    // Started here and not in the constructor, because ASSERT needs a void function and a fatal
    // failure in SetUp keeps the test body from running against a dead server.
    void SetUp() override { ASSERT_TRUE(sim_->start()); }

    CarSim& sim() { return *sim_; }
    ManualClock& uhr() { return *uhr_; }

    // Sends one request and runs a local event loop until it finishes. The simulator lives in the
    // same thread, so it is this loop that lets it answer; blocking without one would end in the
    // time-out.
    Antwort senden(const QByteArray& method, const QString& url, const Kopf& kopf = {},
                   const QByteArray& body = {}, int timeoutMs = 5000) {
        QNetworkRequest req{QUrl(url)};
        // Ends a request on which no data moves for this long. It finishes with an error, so the
        // loop below is left even if the server stays silent.
        req.setTransferTimeout(timeoutMs);
        for (const auto& [k, v] : kopf) {
            req.setRawHeader(k, v);
        }
        QElapsedTimer t;
        t.start();
        QNetworkReply* r = nam_.sendCustomRequest(req, method, body);
        QEventLoop loop;
        // Connecting after the send loses nothing, as the reply finishes from within the event
        // loop, which has not run yet.
        QObject::connect(r, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        Antwort a;
        a.status = r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // After a failure the reply may already be closed, and then there is nothing to read; the
        // body stays empty.
        if (r->isOpen()) {
            a.body = r->readAll();
        }
        a.fehler = r->error();
        a.ms = t.elapsed();
        a.location = r->rawHeader("Location");
        // Deleted later because the reply may still be handling its own events at this point.
        r->deleteLater();
        return a;
    }

    QString key() const { return sim_->settings().gigyaKeys.first(); }

    // A null password stands for the correct one from the settings. An empty but non-null string
    // is sent as it is, so it can be used as a wrong password.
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
    // Trades the token from a login for the id token that the vehicle calls carry. Both steps must
    // use the same API key, here the first of the simulator's keys.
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
        // A failed ASSERT leaves only this function, not the calling test. Callers therefore wrap
        // the call in ASSERT_NO_FATAL_FAILURE, or they would go on without a valid token.
        const Json l = login().json();
        ASSERT_EQ(l["statusCode"], 200);
        // The login's cookie value is the token that getJWT expects.
        const Json j = jwt(QString::fromStdString(l["sessionInfo"]["cookieValue"])).json();
        ASSERT_EQ(j["statusCode"], 200);
        token_ = QString::fromStdString(j["id_token"]).toUtf8();
    }
    // Built anew for each call, so a test that replaces token_ affects the next request at once.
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
        // For the battery the result ends in "/kamereon/kca/car-adapter/v2/cars/", the VIN and
        // "/battery-status?country=DE". The version is part of the service text, so callers choose
        // it.
        const auto& s = sim_->settings();
        return sim_->kamereonBase() + "/commerce/v1/accounts/" + s.accountId + "/kamereon/" +
               service + "/" + s.vin + "/" + resource + "?country=DE";
    }
    Antwort battery() {
        // The battery status is served at version 2, unlike the other readings; at version 1 the
        // simulator answers 404.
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
    // The action is inserted into the JSON text without escaping, so it has to be a plain word
    // such as "pause" or "resume".
    Antwort laden(const char* aktion) {
        return senden(
            "POST", carUrl("kcm/v1/vehicles", "charge/pause-resume"), kopf(),
            QByteArray(R"({"data":{"type":"ChargePauseResume","attributes":{"action":")") + aktion +
                R"("}}})");
    }
    // The temperature is sent as a text, "21", and the car's report keeps it in that form.
    Antwort klima() {
        return senden(
            "POST", carUrl("kca/car-adapter/v1/cars", "actions/hvac-start"), kopf(),
            R"({"data":{"type":"HvacStart","attributes":{"action":"start","targetTemperature":"21"}}})");
    }

    // One valid request of each endpoint, as the client sends it.
    struct Anfrage {
        QByteArray method;
        QString url;
        Kopf kopf = {};
        QByteArray body = {};
    };
    // Lets table-driven tests address an endpoint by its enum value. It only builds the request,
    // so a test can send it through the network manager or through the raw client.
    Anfrage anfrage(Endpoint e) const {
        const auto& s = sim_->settings();
        const Kopf formular{{"Content-Type", "application/x-www-form-urlencoded"}};
        switch (e) {
            case Endpoint::Login:
                return {"POST", sim_->identityBase("lb") + "/accounts.login", formular,
                        form({{"ApiKey", key().toUtf8()},
                              {"loginId", s.loginId.toUtf8()},
                              {"password", s.password.toUtf8()},
                              {"include", "data"},
                              {"sessionExpiration", "60"}})};
            // The login token is made up. Without a fault the service refuses it inside a normal
            // answer, so such a call still ends without a network error.
            case Endpoint::Jwt:
                return {"POST", sim_->identityBase("lb") + "/accounts.getJWT", formular,
                        form({{"login_token", "egal"},
                              {"ApiKey", key().toUtf8()},
                              {"fields", "data.personId,data.gigyaDataCenter"},
                              {"expiration", "87000"}})};
            case Endpoint::Persons:
                return {"GET",
                        sim_->kamereonBase() + "/commerce/v1/persons/" + s.personId + "?country=DE",
                        kopf()};
            case Endpoint::Battery:
                return {"GET", carUrl("kca/car-adapter/v2/cars", "battery-status"), kopf()};
            case Endpoint::Cockpit:
                return {"GET", carUrl("kca/car-adapter/v1/cars", "cockpit"), kopf()};
            case Endpoint::Location:
                return {"GET", carUrl("kca/car-adapter/v1/cars", "location"), kopf()};
            case Endpoint::Hvac:
                return {"GET", carUrl("kca/car-adapter/v1/cars", "hvac-status"), kopf()};
            case Endpoint::ChargeCommand:
                return {"POST", carUrl("kcm/v1/vehicles", "charge/pause-resume"), kopf(),
                        R"({"data":{"type":"ChargePauseResume","attributes":{"action":"pause"}}})"};
            case Endpoint::HvacCommand:
                return {
                    "POST", carUrl("kca/car-adapter/v1/cars", "actions/hvac-start"), kopf(),
                    R"({"data":{"type":"HvacStart","attributes":{"action":"start","targetTemperature":"21"}}})"};
            // Stands for Endpoint::Other: an address that belongs to none of the simulated
            // services, sent without credentials.
            default:
                return {"GET", sim_->baseUrl() + "/nowhere"};
        }
    }

    // Only the battery call takes the caller's time-out; it is the one made slow.
    Antwort rufe(Endpoint e, int timeoutMs = 5000) {
        // Repeating the call repeats the same request, unless the token or the settings have
        // changed in between.
        const Anfrage a = anfrage(e);
        return senden(a.method, a.url, a.kopf, a.body, e == Endpoint::Battery ? timeoutMs : 5000);
    }

    // Members are destroyed from the bottom up: the network manager goes before the simulator it
    // talks to, and this reference to the clock goes after both.
    std::shared_ptr<ManualClock> uhr_;
    std::unique_ptr<CarSim> sim_;
    QNetworkAccessManager nam_;
    // Empty until anmelden() has run. Some tests put an older token back to see whether it is
    // still accepted.
    QByteArray token_;
};

// ---------------------------------------------------------------- session

TEST_F(CarSimTest, LoginTokenPersonsAndBatterySucceedAndAreJournalled) {
    const Json l = login().json();
    ASSERT_EQ(l["statusCode"], 200);
    EXPECT_EQ(l["data"]["personId"], sim().settings().personId.toStdString());
    // Logs in a second time, which is why the journal below lists two login calls before the token
    // call.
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
    // The journal holds the host name the request was meant for, not the loopback address it was
    // sent to.
    EXPECT_EQ(lg->host, "lb." + sim().settings().gigyaDomain);
    EXPECT_EQ(lg->path, "/accounts.login");
    EXPECT_EQ(lg->field("loginId"), sim().settings().loginId);
    EXPECT_EQ(lg->field("include"), "data");
    EXPECT_EQ(lg->field("sessionExpiration"), "60");
    const auto* bt = j.last(Endpoint::Battery);
    EXPECT_EQ(bt->method, "GET");
    EXPECT_EQ(bt->queryItem("country"), "DE");
    // The client sent this name in lower case; asking in upper case shows that the journal ignores
    // case.
    EXPECT_EQ(bt->header("X-GIGYA-ID_TOKEN"), QString::fromUtf8(token_));
    EXPECT_EQ(bt->status, 200);
    // The times are exactly equal because the manual clock has not moved since the request.
    EXPECT_EQ(bt->time, uhr().jetzt());

    // Two servers cannot share one port, so start() has to report failure when the port is in use.
    CarSim zweiter;
    EXPECT_FALSE(zweiter.start(sim().port())) << "the port is taken";
}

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
    // Each of the two header sets has exactly one wrong value, so a refusal can be traced to that
    // value.
    const Kopf falscherKey{{"apikey", "wrong"}, {"x-gigya-id_token", token_}};
    const Kopf falschesToken{{"apikey", s.kamereonKey.toUtf8()}, {"x-gigya-id_token", "eyJ.x.y"}};
    // The expected codes separate the causes: 401 for a wrong token, key, account or VIN, 404 for
    // an address or version that does not exist, and 400 for a missing country. section('?', 0, 0)
    // keeps only the part before the query.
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
    // Shows that the refusals above came from the altered requests and did not end the session.
    EXPECT_EQ(battery().status, 200) << "the valid request still passes";
}

TEST_F(CarSimTest, IdentityRefusesBadCredentialsAndStaleTokens) {
    EXPECT_EQ(login("lb", "falsch").json()["statusCode"], 403);
    // A client that looks only at the HTTP status would take this refusal for a success; the
    // reason stands in the statusCode of the body.
    EXPECT_EQ(login("lb", "falsch").status, 200) << "the identity service refuses inside the body";
    EXPECT_EQ(jwt("st2.unknown").json()["statusCode"], 403);
    // A wrong API key gives 400 in the body, while a wrong password gives 403, so the two can be
    // told apart.
    const Antwort schluessel = senden("POST", sim().identityBase("lb") + "/accounts.login", {},
                                      form({{"ApiKey", "3_wrong"},
                                            {"loginId", sim().settings().loginId.toUtf8()},
                                            {"password", sim().settings().password.toUtf8()}}));
    EXPECT_EQ(schluessel.json()["statusCode"], 400);

    // In demo mode any password passes, even "beliebig". The mode is switched off again so that
    // the logins below are checked as usual.
    sim().settings().demo = true;
    EXPECT_EQ(login("accounts", "beliebig").json()["statusCode"], 200);
    sim().settings().demo = false;

    // A second login makes the first id token worthless, unless older tokens are kept.
    ASSERT_NO_FATAL_FAILURE(anmelden());
    // Keeps the first token so that it can be presented again after the next login has replaced
    // it.
    const QByteArray erstes = token_;
    ASSERT_NO_FATAL_FAILURE(anmelden());
    EXPECT_NE(token_, erstes);
    EXPECT_EQ(battery().status, 200);
    token_ = erstes;
    EXPECT_EQ(battery().status, 401);

    // From here on a new login leaves earlier tokens valid, so the second-newest one still opens
    // the battery call.
    sim().settings().keepOlderTokens = true;
    ASSERT_NO_FATAL_FAILURE(anmelden());
    const QByteArray zweites = token_;
    ASSERT_NO_FATAL_FAILURE(anmelden());
    token_ = zweites;
    EXPECT_EQ(battery().status, 200);
    // Withdraws the older tokens that were kept, too: the one accepted a moment ago now gives 401.
    sim().invalidateTokens();
    EXPECT_EQ(battery().status, 401);
}

TEST_F(CarSimTest, SwitchedOffIdentityHostAnswersWithoutJson) {
    // Switches off one identity host only. It answers 503 with a body that is not JSON, while the
    // login through "accounts" goes on working.
    sim().switchOffIdentityHost("lb", 503);
    const Antwort aus = login("lb");
    EXPECT_EQ(aus.status, 503);
    EXPECT_TRUE(aus.json().is_discarded());
    EXPECT_EQ(login("accounts").json()["statusCode"], 200);
    sim().switchOnIdentityHost("lb");
    EXPECT_EQ(login("lb").json()["statusCode"], 200);
    // The failed login counts as well: one refused by the dead host, one through "accounts", one
    // after switching on again.
    EXPECT_EQ(sim().journal().count(Endpoint::Login), 3);
}

// ---------------------------------------------------------------- the car

TEST_F(CarSimTest, ChargesOnTheProgramClockAndStopsWhenFull) {
    ASSERT_NO_FATAL_FAILURE(anmelden());
    sim().car().plugIn();
    sim().car().startCharging();

    Antwort b = battery();
    // Checked in the raw text because a parsed 1 and 1.0 compare as equal; only the text shows
    // that the value is sent with a decimal point.
    EXPECT_NE(b.body.indexOf("\"chargingStatus\":1.0"), -1) << b.body.toStdString();
    // From 50 to 100 percent at 0.5 per minute takes 100 minutes.
    EXPECT_EQ(b.attr()["chargingRemainingTime"], 100);

    // Twenty minutes at 0.5 add 10, which gives 60 percent; the remaining 40 take 80 minutes.
    uhr().vorstellen(20 * 60);
    b = battery();
    EXPECT_EQ(b.attr()["batteryLevel"], 60);
    EXPECT_EQ(b.attr()["plugStatus"], 1);
    EXPECT_EQ(b.attr()["chargingRemainingTime"], 80);
    EXPECT_EQ(b.attr()["batteryAutonomy"], 138);  // 60 % at 2.3 km per percent
    EXPECT_EQ(datumzeit::parseIso(QString::fromStdString(b.attr()["timestamp"])), uhr().jetzt());

    // Three hours would add 90 points to the 60, but charging stops at 100 and the status falls
    // back to 0.0.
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

    // The clock does not move between this command and the next, so both fall due at the same
    // moment, 30 seconds from now.
    ASSERT_EQ(laden("pause").status, 200);
    EXPECT_EQ(laden("pause").json()["data"]["attributes"]["action"], "pause");
    // One second before the delay ends the car is still charging; the next step reaches 30 seconds
    // and the pause takes hold.
    uhr().vorstellen(29);
    EXPECT_EQ(battery().attr()["chargingStatus"], 1.0);
    uhr().vorstellen(1);
    Antwort b = battery();
    EXPECT_EQ(b.attr()["chargingStatus"], 0.0);
    // Paused and plugged in: the time a full charge would take.
    EXPECT_EQ(b.attr()["chargingRemainingTime"], 100);
    // The setting acts on the next report without any time passing: the same paused car now gives
    // 0 instead of 100.
    sim().car().settings().remainingZeroWhenPaused = true;
    EXPECT_EQ(battery().attr()["chargingRemainingTime"], 0);

    uhr().vorstellen(10 * 60);
    EXPECT_EQ(battery().attr()["batteryLevel"], 50) << "no charge while paused";
    ASSERT_EQ(laden("resume").status, 200);
    // The first 30 seconds pass before charging resumes; the 10 minutes after that add 5 points,
    // from 50 to 55.
    uhr().vorstellen(30 + 10 * 60);
    b = battery();
    EXPECT_EQ(b.attr()["chargingStatus"], 1.0);
    EXPECT_EQ(b.attr()["batteryLevel"], 55);
}

TEST_F(CarSimTest, MalformedCommandBodiesAreRefused) {
    ASSERT_NO_FATAL_FAILURE(anmelden());
    const QString url = carUrl("kcm/v1/vehicles", "charge/pause-resume");
    // The bodies fail at different depths: no JSON at all, data without a type, a type for another
    // command, and an action that does not exist.
    for (const QByteArray& body :
         {QByteArray("pause"), QByteArray(R"({"data":{}})"),
          QByteArray(R"({"data":{"type":"HvacStart","attributes":{"action":"pause"}}})"),
          QByteArray(R"({"data":{"type":"ChargePauseResume","attributes":{"action":"stop"}}})")}) {
        EXPECT_EQ(senden("POST", url, kopf(), body).status, 400) << body.toStdString();
    }
    // The address exists but takes only commands, so a GET gives 405 and not 404.
    EXPECT_EQ(senden("GET", url, kopf()).status, 405);
    EXPECT_FALSE(sim().car().pendingChargeChange().isValid()) << "a refused command does nothing";
}

TEST_F(CarSimTest, ClimateRunsForItsTimeThenStops) {
    ASSERT_NO_FATAL_FAILURE(anmelden());
    EXPECT_EQ(hvac().attr()["hvacStatus"], "off");
    // Takes effect at once: the 600 seconds count from the command, without the 30-second delay
    // that applies to charging.
    ASSERT_EQ(klima().status, 200);
    EXPECT_EQ(sim().car().report().targetTemperature, "21");
    // At 599 seconds the climate control still runs; one more second completes the 600 and it is
    // off.
    uhr().vorstellen(599);
    EXPECT_EQ(hvac().attr()["hvacStatus"], "on");
    uhr().vorstellen(1);
    const Antwort h = hvac();
    EXPECT_EQ(h.attr()["hvacStatus"], "off");
    EXPECT_EQ(datumzeit::parseIso(QString::fromStdString(h.attr()["lastUpdateTime"])),
              uhr().jetzt());
}

TEST_F(CarSimTest, DrivingMovesTheOdometerAndUsesTheBattery) {
    ASSERT_NO_FATAL_FAILURE(anmelden());
    sim().car().plugIn();
    const Json vorher = location().attr();
    // Drives 42 km and uses 12.5 points. The odometer goes from 12000 to 12042, the level from 50
    // to 37.5, which is reported as 37, and the car is no longer plugged in.
    sim().car().drive(42, 12.5);
    EXPECT_EQ(cockpit().attr()["totalMileage"], 12042);
    const Json b = battery().attr();
    EXPECT_EQ(b["batteryLevel"], 37);
    EXPECT_EQ(b["plugStatus"], 0);
    const Json nachher = location().attr();
    // The coordinates must stay floating-point numbers in the JSON, and driving must have changed
    // them.
    EXPECT_TRUE(nachher["gpsLatitude"].is_number_float());
    EXPECT_NE(nachher["gpsLatitude"], vorher["gpsLatitude"]);
}

TEST_F(CarSimTest, AutoStartChargesWhenPluggedIn) {
    // Has to be set before plugging in, because that is the event that starts the charge here.
    sim().car().settings().autoStartWhenPlugged = true;
    sim().car().plugIn();
    uhr().vorstellen(60);
    EXPECT_TRUE(sim().car().report().charging);
    // One minute adds 0.5. The car is read directly, so the fraction is visible that the battery
    // answer would not show.
    EXPECT_DOUBLE_EQ(sim().car().report().level, 50.5);
}

// ---------------------------------------------------------------- faults

struct FaultFall {
    // Also becomes part of the test's name, so it must be unique and may contain only letters,
    // digits and underscores.
    const char* name;
    Endpoint endpoint;
    Fault fault;
    // Checks the one faulty answer; the recovery afterwards is checked by the test itself, in the
    // same way for all rows.
    std::function<void(const Antwort&)> pruefe;
};

class CarSimFault : public CarSimTest, public ::testing::WithParamInterface<FaultFall> {};

TEST_P(CarSimFault, HitsTheChosenEndpointOnce) {
    ASSERT_NO_FATAL_FAILURE(anmelden());
    const auto& f = GetParam();
    // Injected after the login, so the calls made by anmelden() do not use up a fault meant for
    // the login endpoint.
    sim().injectNext(f.endpoint, 1, f.fault);
    // A client time-out below the slow answer's delay.
    const Antwort a = rufe(f.endpoint, 300);
    f.pruefe(a);
    // The same request again, now with the normal time-out. It must get an ordinary JSON answer,
    // because the fault was good for one call only.
    const Antwort danach = rufe(f.endpoint);
    EXPECT_EQ(danach.fehler, QNetworkReply::NoError);
    EXPECT_FALSE(danach.json().is_discarded()) << "the fault is over after one call";
}

// Builds a checker for rows where the status is all that matters. The number is captured by value,
// so the checker stays valid when it runs later.
const auto status = [](int s) { return [s](const Antwort& a) { EXPECT_EQ(a.status, s); }; };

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
                      EXPECT_NE(a.fehler, QNetworkReply::NoError);
                      // The client gave up after about 300 ms, well before the answer that was due
                      // after 900 ms.
                      EXPECT_LT(a.ms, 900);
                  }},
        FaultFall{
            "drop", Endpoint::ChargeCommand, Fault::drop(),
            [](const Antwort& a) { EXPECT_EQ(a.fehler, QNetworkReply::RemoteHostClosedError); }},
        FaultFall{"identity_refusal_login", Endpoint::Login, Fault::identityRefusal(),
                  [](const Antwort& a) {
                      EXPECT_EQ(a.status, 200);
                      // The refusal sits in the body while HTTP reports 200, as with a wrong
                      // password.
                      EXPECT_EQ(a.json()["statusCode"], 403);
                  }},
        FaultFall{"charging_status_integer", Endpoint::Battery, Fault::chargingStatusInteger(),
                  [](const Antwort& a) {
                      // The comma after the 0 matters: "0.0," would not match, so the text proves
                      // that the number was sent without decimals.
                      EXPECT_NE(a.body.indexOf("\"chargingStatus\":0,"), -1);
                      EXPECT_TRUE(a.attr()["chargingStatus"].is_number_integer());
                  }},
        FaultFall{"no_remaining_time", Endpoint::Battery, Fault::noRemainingTime(),
                  [](const Antwort& a) {
                      EXPECT_EQ(a.status, 200);
                      EXPECT_FALSE(a.attr().contains("chargingRemainingTime"));
                      // Only the one field is left out; its neighbours are still there.
                      EXPECT_TRUE(a.attr().contains("batteryLevel"));
                  }},
        FaultFall{
            "real_mileage", Endpoint::Cockpit, Fault::realMileage(),
            [](const Antwort& a) { EXPECT_NE(a.body.indexOf("\"totalMileage\":12345.6"), -1); }},
        FaultFall{"refuse_hvac_command", Endpoint::HvacCommand, Fault::refuse(400), status(400)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CarSimTest, FaultsHitOnlyTheChosenCalls) {
    ASSERT_NO_FATAL_FAILURE(anmelden());
    // The call numbers count from 1 and include both ends: the second and third calls are refused,
    // the fourth passes again.
    sim().inject(Endpoint::Hvac, Fault::refuse(401), Calls::range(2, 3));
    // Without an upper end the fault stays until it is cleared, so calls two to four all give 500.
    sim().inject(Endpoint::Cockpit, Fault::serverError(), Calls::from(2));
    std::vector<int> hvacStatus, cockpitStatus;
    for (int i = 0; i < 4; ++i) {
        hvacStatus.push_back(hvac().status);
        cockpitStatus.push_back(cockpit().status);
    }
    EXPECT_EQ(hvacStatus, (std::vector<int>{200, 401, 401, 200}));
    EXPECT_EQ(cockpitStatus, (std::vector<int>{200, 500, 500, 500}));
    EXPECT_EQ(battery().status, 200) << "other endpoints are untouched";

    sim().clearFaults();
    EXPECT_EQ(cockpit().status, 200);
    // A fault that makes no sense at an endpoint is rejected when it is injected: mileage belongs
    // to the cockpit answer, not to the location.
    EXPECT_THROW(sim().inject(Endpoint::Location, Fault::realMileage()), std::invalid_argument);
}

TEST_F(CarSimTest, SlowAnswerWithinTheTimeoutStillArrives) {
    ASSERT_NO_FATAL_FAILURE(anmelden());
    // The delay of 250 ms lies well below the client's 5000, so the answer is late but complete.
    sim().injectNext(Endpoint::Battery, 1, Fault::slow(250));
    const Antwort a = rufe(Endpoint::Battery, 5000);
    EXPECT_EQ(a.status, 200);
    EXPECT_GE(a.ms, 250);
    EXPECT_EQ(a.attr()["batteryLevel"], 50);
    // The journal also records the delay that was added, so a test can tell a planned wait from a
    // slow run.
    EXPECT_EQ(sim().journal().last(Endpoint::Battery)->delayMs, 250);
}

TEST_F(CarSimTest, BrokenConnectionsLeaveTheCarAlone) {
    ASSERT_NO_FATAL_FAILURE(anmelden());
    // A hang-up without a byte may be resent by the network layer, so it stays on.
    sim().inject(Endpoint::ChargeCommand, Fault::hangUp());
    EXPECT_NE(laden("pause").fehler, QNetworkReply::NoError);
    sim().clearFaults();
    sim().injectNext(Endpoint::ChargeCommand, 1, Fault::drop());
    EXPECT_EQ(laden("resume").fehler, QNetworkReply::RemoteHostClosedError);
    // A command whose connection broke must not be carried out later either, so no change may be
    // waiting in the car.
    EXPECT_FALSE(sim().car().pendingChargeChange().isValid());
    // Goes through whatever was recorded without expecting a number, since the network layer may
    // have sent the first command more than once. Status 0 means that no HTTP answer went out.
    for (const auto& e : sim().journal().of(Endpoint::ChargeCommand)) {
        EXPECT_TRUE(e.dropped);
        EXPECT_EQ(e.status, 0);
    }
}

// ---------------------------------------------------------------- hostile replies

const std::vector<Endpoint> alleEndpoints{
    Endpoint::Login,       Endpoint::Jwt,      Endpoint::Persons, Endpoint::Battery,
    Endpoint::Cockpit,     Endpoint::Location, Endpoint::Hvac,    Endpoint::ChargeCommand,
    Endpoint::HvacCommand, Endpoint::Other};

// Tries 5 faults on 10 endpoints. Each fault is injected for a single call, so a combination does
// not carry over into the next.
TEST_F(CarSimTest, HostileBodiesAndRedirectsReachEveryEndpoint) {
    ASSERT_NO_FATAL_FAILURE(anmelden());
    struct Fall {
        const char* name;
        Fault fault;
        std::function<void(const Antwort&)> pruefe;
    };
    // The closing slash makes the prefix end at the host's address, so a longer port number that
    // starts with the same digits would not match.
    const QByteArray fremd = sim().strangerUrl().toUtf8() + '/';
    const std::vector<Fall> faelle{
        {"deep", Fault::deepJson(),
         [](const Antwort& a) {
             EXPECT_EQ(a.status, 200);
             EXPECT_EQ(tiefe(a.body), 100000);
             EXPECT_TRUE(a.body.endsWith(R"(,"after":true})")) << "a key after the depth";
         }},
        {"deep_short", Fault::deepJson(3),
         [](const Antwort& a) {
             // The depth counts all nested levels: the outer object, "attributes" inside "data"
             // and the array make three. The key "after" follows at the outer level.
             EXPECT_EQ(a.body, R"({"data":{"attributes":[]},"after":true})");
             EXPECT_FALSE(a.json().is_discarded());
         }},
        {"huge", Fault::huge(),
         [](const Antwort& a) {
             EXPECT_EQ(a.status, 200);
             // 5 MiB, exactly 5242880 bytes. An exact size lets a client's limit be tested on
             // either side of it.
             EXPECT_EQ(a.body.size(), 5 * 1024 * 1024);
             EXPECT_TRUE(a.json().is_object()) << "valid JSON, only large";
         }},
        {"redirect", Fault::redirect(),
         [fremd](const Antwort& a) {
             EXPECT_EQ(a.status, 307);
             EXPECT_TRUE(a.location.startsWith(fremd)) << a.location.toStdString();
         }},
        {"redirect_302", Fault::redirect(302),
         [fremd](const Antwort& a) {
             EXPECT_EQ(a.status, 302);
             EXPECT_TRUE(a.location.startsWith(fremd)) << a.location.toStdString();
         }},
    };
    for (const auto& f : faelle) {
        for (const Endpoint e : alleEndpoints) {
            // Adds fault and endpoint to the failure message, which would otherwise not say which
            // of the combinations broke.
            SCOPED_TRACE(std::string(f.name) + " at " + carsim::endpointName(e).toStdString());
            sim().injectNext(e, 1, f.fault);
            const Antwort a = rufe(e);
            EXPECT_EQ(a.fehler, QNetworkReply::NoError);
            f.pruefe(a);
            EXPECT_EQ(sim().journal().last(e)->status, a.status);
        }
    }
    // The faulty answer replaces the command's effect too, so none of the charge commands sent
    // above reached the car.
    EXPECT_FALSE(sim().car().pendingChargeChange().isValid()) << "no command was carried out";
    EXPECT_TRUE(sim().strangerJournal().all().empty()) << "nobody followed";
    // Only redirect codes are accepted for a redirect, and a nesting of 2 is too shallow for the
    // login answer.
    EXPECT_FALSE(Fault::redirect(200).fits(Endpoint::Battery));
    EXPECT_FALSE(Fault::deepJson(2).fits(Endpoint::Login));
}

TEST_F(CarSimTest, RedirectPointsToTheOtherHostWhichRecordsWhatReachesIt) {
    ASSERT_NO_FATAL_FAILURE(anmelden());
    struct Fall {
        Endpoint endpoint;
        Fault fault;
        int status;
        // The original host becomes the first part of the path, so the other host can tell where a
        // request was first sent.
        QString pfad;  // on the other host, the original host first
    };
    const auto& s = sim().settings();
    const std::vector<Fall> faelle{
        {Endpoint::Login, Fault::redirect(), 307, "/lb." + s.gigyaDomain + "/accounts.login"},
        {Endpoint::Battery, Fault::redirect(302), 302,
         "/" + s.kamereonHost + "/commerce/v1/accounts/" + s.accountId +
             "/kamereon/kca/car-adapter/v2/cars/" + s.vin + "/battery-status?country=DE"},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(carsim::endpointName(f.endpoint).toStdString());
        sim().injectNext(f.endpoint, 1, f.fault);
        const Anfrage anf = anfrage(f.endpoint);
        const Antwort a = senden(anf.method, anf.url, anf.kopf, anf.body);
        ASSERT_EQ(a.status, f.status);
        // Path and query must survive the redirect unchanged, including "?country=DE".
        EXPECT_EQ(QString::fromUtf8(a.location), sim().strangerUrl() + f.pfad);

        // What a client that follows would hand over.
        const Antwort dort = senden(anf.method, QString::fromUtf8(a.location), anf.kopf, anf.body);
        EXPECT_EQ(dort.status, 200);
        EXPECT_EQ(dort.body, "{}");
        // Looked up by endpoint, so the other host still recognises which call a request was. The
        // pointer is null if nothing was recorded, hence the fatal check before it is used.
        const carsim::JournalEntry* e = sim().strangerJournal().last(f.endpoint);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->method, QString::fromLatin1(anf.method));
        EXPECT_EQ(e->body, anf.body);
    }
    const auto& fremd = sim().strangerJournal();
    ASSERT_EQ(fremd.all().size(), 2u);
    // Makes visible what following a redirect gives away: the password in the login form and the
    // session token in the header arrive in full.
    EXPECT_EQ(fremd.last(Endpoint::Login)->field("password"), s.password);
    EXPECT_EQ(fremd.last(Endpoint::Battery)->header("x-gigya-id_token"), QString::fromUtf8(token_));
    EXPECT_EQ(sim().journal().count(Endpoint::Battery), 1) << "the other host keeps its own record";
    // Empties both journals. The reference taken above shows the cleared state directly, without
    // asking for the journal again.
    sim().clearJournal();
    EXPECT_TRUE(fremd.all().empty());
}

TEST_F(CarSimTest, TrickleSendsTheHeadAtOnceAndTheBodyByteByByte) {
    ASSERT_NO_FATAL_FAILURE(anmelden());
    for (const Endpoint e : {Endpoint::Login, Endpoint::Battery}) {
        SCOPED_TRACE(carsim::endpointName(e).toStdString());
        sim().injectNext(e, 1, Fault::trickle(50));
        const Anfrage anf = anfrage(e);
        RohClient c;
        c.senden(anf.method, anf.url, anf.kopf, anf.body);
        // Waits for the head alone. With the body arriving at one byte per 50 ms, waiting for the
        // whole answer would take far longer.
        c.lies([](const RohClient& r) { return !r.kopf.isEmpty(); });
        ASSERT_EQ(c.status(), 200);
        // Announces the full length at once, although most of the body is still to come.
        const int laenge = c.header("Content-Length").toInt();
        EXPECT_GT(laenge, 10);

        // Meanwhile the simulator serves others.
        EXPECT_EQ(cockpit().status, 200);

        c.lies([](const RohClient& r) { return r.body.size() >= 3; });
        // Three bytes at 50 ms each need at least 150 ms. Only a lower limit is checked, as a busy
        // machine may take longer.
        EXPECT_GE(c.ms(), 3 * 50) << "one byte per 50 ms";
        EXPECT_LT(c.body.size(), laenge);
        EXPECT_TRUE(c.body.startsWith("{\"")) << c.body.toStdString();
        EXPECT_FALSE(c.geschlossen);
        // Leaves the answer unfinished; the battery call after the loop shows that the server
        // copes with that.
        c.schliessen();
    }
    EXPECT_EQ(battery().status, 200) << "the fault is over and the server well";
}

TEST_F(CarSimTest, EndlessAnswerStreamsUntilTheClientClosesAndChangesNothing) {
    ASSERT_NO_FATAL_FAILURE(anmelden());
    for (const Endpoint e : {Endpoint::Jwt, Endpoint::ChargeCommand}) {
        SCOPED_TRACE(carsim::endpointName(e).toStdString());
        sim().injectNext(e, 1, Fault::endless());
        const Anfrage anf = anfrage(e);
        RohClient c;
        c.senden(anf.method, anf.url, anf.kopf, anf.body);
        c.lies([](const RohClient& r) { return r.body.size() > 8 * 1024 * 1024; });
        EXPECT_EQ(c.status(), 200);
        // An answer without an end cannot announce its length, so a client cannot refuse it on
        // that header.
        EXPECT_TRUE(c.header("Content-Length").isEmpty());
        EXPECT_GT(c.body.size(), 8 * 1024 * 1024);
        EXPECT_FALSE(c.geschlossen) << "the server never ends it";
        c.schliessen();
        // The fault was used up by the raw client, so this second request gets the normal answer.
        // For the charge command it is also the one that takes effect.
        EXPECT_EQ(rufe(e).fehler, QNetworkReply::NoError) << "the server survives the client";
    }
    // The first entry is the endless answer: it is recorded with status 200 although its command
    // was not carried out.
    EXPECT_EQ(sim().journal().of(Endpoint::ChargeCommand).front().status, 200);
    EXPECT_TRUE(sim().car().pendingChargeChange().isValid()) << "only the second command counts";
    EXPECT_EQ(sim().journal().count(Endpoint::ChargeCommand), 2);
}

// The server alone: what a streamed answer holds while the client reads
// nothing, and what is left once the client has gone.
TEST(SimHttpServerTest, StreamedAnswersStayBoundedAndEndWithTheirClient) {
    // This test has no fixture, so it has to create the application object itself before it uses
    // sockets.
    app();
    using carsim::Delivery;
    struct Fall {
        const char* name;
        Delivery delivery;
    };
    for (const Fall& f : {Fall{"endless", Delivery::Endless}, Fall{"trickle", Delivery::Trickle}}) {
        SCOPED_TRACE(f.name);
        // The handler gives the same answer to any request, so only the way of delivery differs
        // between the two passes.
        carsim::SimHttpServer server([&f](const carsim::HttpRequest&) {
            carsim::HttpAnswer a;
            a.body = "{}";
            a.delivery = f.delivery;
            a.trickleMs = 50;
            return a;
        });
        // Port 0 lets the system pick a free one, which listen() returns; a result of 0 means that
        // it failed.
        const quint16 port = server.listen(QHostAddress::LocalHost, 0);
        ASSERT_NE(port, 0);
        // An open connection is a socket that is a child of the server. Counting them afresh on
        // each call shows when one has been removed.
        const auto offen = [&server] { return server.findChildren<QTcpSocket*>().size(); };

        RohClient c;
        c.senden("GET", QStringLiteral("http://127.0.0.1:%1/x").arg(port), {}, {});
        c.lies([](const RohClient& r) { return !r.kopf.isEmpty(); });
        ASSERT_EQ(c.status(), 200);
        ASSERT_EQ(offen(), 1);
        // The client reads nothing for a while; the server's own buffer stays small.
        QEventLoop warten;
        QTimer::singleShot(200, &warten, &QEventLoop::quit);
        warten.exec();
        for (QTcpSocket* s : server.findChildren<QTcpSocket*>()) {
            // The server may hold at most 512 KiB that have not been sent yet; without such a
            // limit an endless answer would fill the memory.
            EXPECT_LE(s->bytesToWrite(), 512 * 1024);
        }

        c.schliessen();
        QEventLoop aufraeumen;
        // The server learns of the closed connection only through the event loop, so the count is
        // polled every 10 ms. After 5 seconds the loop ends anyway, and the check below then
        // reports the failure.
        QTimer pruefen;
        QObject::connect(&pruefen, &QTimer::timeout, &aufraeumen, [&] {
            if (offen() == 0) {
                aufraeumen.quit();
            }
        });
        pruefen.start(10);
        QTimer::singleShot(5000, &aufraeumen, &QEventLoop::quit);
        aufraeumen.exec();
        EXPECT_EQ(offen(), 0) << "the connection is gone with its client";
    }
}

// The text has the form endpoint:kind, with an optional "=number" and an optional "@calls". The
// number sets the status, the delay or the size, depending on the kind; without it the kind's
// default applies.
TEST(FaultTextTest, CommandLineNamesEveryKindWithItsDefaults) {
    using carsim::FaultKind;
    struct Fall {
        const char* text;
        Endpoint endpoint;
        FaultKind kind;
        int status, delayMs, size;
        Calls calls;
    };
    const int mib5 = 5 * 1024 * 1024;
    // The call part has four forms: "@2-3" is a closed range, "@4-" runs on from the fourth call,
    // "@1" is that call alone, and leaving it out means all calls. Thus "cockpit:5xx=502@4-" gives
    // a 502 from the fourth cockpit call on.
    const std::vector<Fall> faelle{
        {"battery:refuse@2-3", Endpoint::Battery, FaultKind::Refuse, 401, 0, 0, Calls::range(2, 3)},
        {"cockpit:5xx=502@4-", Endpoint::Cockpit, FaultKind::ServerError, 502, 0, 0,
         Calls::from(4)},
        {"location:slow=5000", Endpoint::Location, FaultKind::Slow, 0, 5000, 0, Calls::all()},
        {"login:identity403@1", Endpoint::Login, FaultKind::IdentityRefusal, 200, 0, 0,
         Calls::only(1)},
        {"persons:deepjson", Endpoint::Persons, FaultKind::DeepJson, 200, 0, 100000, Calls::all()},
        {"jwt:deepjson=500", Endpoint::Jwt, FaultKind::DeepJson, 200, 0, 500, Calls::all()},
        {"hvac:huge", Endpoint::Hvac, FaultKind::Huge, 200, 0, mib5, Calls::all()},
        {"battery:huge=1000@1", Endpoint::Battery, FaultKind::Huge, 200, 0, 1000, Calls::only(1)},
        {"charge:trickle", Endpoint::ChargeCommand, FaultKind::Trickle, 0, 5000, 0, Calls::all()},
        {"login:trickle=50", Endpoint::Login, FaultKind::Trickle, 0, 50, 0, Calls::all()},
        {"hvac-start:endless", Endpoint::HvacCommand, FaultKind::Endless, 200, 0, 0, Calls::all()},
        {"login:redirect", Endpoint::Login, FaultKind::Redirect, 307, 0, 0, Calls::all()},
        {"battery:redirect=302@2", Endpoint::Battery, FaultKind::Redirect, 302, 0, 0,
         Calls::only(2)},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.text);
        const auto gelesen = carsim::faultFromText(QString::fromLatin1(f.text));
        // Fatal, because the lines below read the parsed value and an empty optional must not be
        // dereferenced.
        ASSERT_TRUE(gelesen.has_value());
        EXPECT_EQ(gelesen->endpoint, f.endpoint);
        EXPECT_EQ(gelesen->fault.kind, f.kind);
        EXPECT_EQ(gelesen->fault.status, f.status);
        EXPECT_EQ(gelesen->fault.delayMs, f.delayMs);
        EXPECT_EQ(gelesen->fault.size, f.size);
        EXPECT_EQ(gelesen->calls.first, f.calls.first);
        EXPECT_EQ(gelesen->calls.last, f.calls.last);
    }
    // One example for each way to be wrong: no kind, unknown endpoint, unknown kind, a kind that
    // does not fit the endpoint, a status that is no redirect, too small a depth, a call number
    // below 1, and a range that runs backwards.
    for (const char* falsch :
         {"battery", "nowhere:refuse", "battery:bogus", "location:realmileage",
          "battery:redirect=200", "login:deepjson=2", "battery:refuse@0", "battery:refuse@5-2"}) {
        EXPECT_FALSE(carsim::faultFromText(QString::fromLatin1(falsch)).has_value()) << falsch;
    }
}

}  // namespace
