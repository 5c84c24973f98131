#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "faults.h"
#include "journal.h"
#include "simcar.h"
#include "simhttpserver.h"

namespace carsim {

// The car maker's cloud in one object: the identity service's login and token
// calls, the vehicle API's account lookup, four status resources and two
// commands, in front of one simulated car. It listens on 127.0.0.1 and expects
// the client's routed addresses: the original host is the first path segment.
class CarSim {
  public:
    using TimeSource = SimCar::TimeSource;

    // The account and the services' keys; defaults from the build settings.
    struct Settings {
        QString gigyaDomain;
        QStringList gigyaKeys;  // every key the identity service accepts
        QString kamereonHost;   // host (and port, if any) of the vehicle API address
        QString kamereonKey;
        QString loginId = QStringLiteral("fahrer@example.invalid");
        QString password = QStringLiteral("Ladekabel-2024");
        QString personId = QStringLiteral("P-7c1e4a90");
        QString accountId = QStringLiteral("A-3b52d8f1");
        QString vin = QStringLiteral("UU1DBG00000000001");
        // Any login name and password are accepted, and the car answers to any VIN.
        bool demo = false;
        // Every id token issued stays valid; else only the newest one does.
        bool keepOlderTokens = false;
    };

    // The time source defaults to the program clock, jetzt().
    explicit CarSim(TimeSource zeit = {});
    ~CarSim();
    CarSim(const CarSim&) = delete;
    CarSim& operator=(const CarSim&) = delete;

    // Listens on 127.0.0.1; port 0 picks a free one. False when the port is taken.
    bool start(quint16 port = 0);
    quint16 port() const { return port_; }
    QString baseUrl() const;                               // "http://127.0.0.1:PORT"
    QString identityBase(const QString& subdomain) const;  // baseUrl + "/lb.<domain>"
    QString kamereonBase() const;                          // baseUrl + "/<kamereon host>"

    Settings& settings() { return settings_; }
    SimCar& car() { return car_; }

    // A switched-off identity sub-domain ("lb" or "accounts") answers every call
    // with `status` and a plain text body.
    void switchOffIdentityHost(const QString& subdomain, int status = 503);
    void switchOnIdentityHost(const QString& subdomain);

    // The id token a client should hold now; empty before the first token call.
    QString currentIdToken() const;
    // Every login and id token becomes invalid, as after an expiry.
    void invalidateTokens();

    // Faults stay until cleared; a later one is added to the earlier ones. Of the
    // answer faults (refuse, 5xx, not JSON, identity refusal, deep JSON, huge,
    // redirect) the first that hits a call decides; slow adds its delay. Of the
    // delivery faults the first decides: drop, hang-up and endless leave the car
    // alone, trickle sends the answer (normal or faulty) slowly. The value variants
    // change the normal body.
    // Throws std::invalid_argument for a variant the endpoint lacks.
    void inject(Endpoint e, Fault f, Calls calls = Calls::all());
    void injectNext(Endpoint e, int k, Fault f);  // the next k calls from now
    void clearFaults();
    int calls(Endpoint e) const;  // calls so far, for numbering faults

    const Journal& journal() const { return journal_; }
    // Clears both journals.
    void clearJournal() {
        journal_.clear();
        strangerJournal_.clear();
    }

    // The other host that redirects point to: a second listener on 127.0.0.1 that
    // records every request reaching it and answers 200 "{}". Its entries carry
    // the endpoint the request would have been, and call 0.
    QString strangerUrl() const;  // "http://127.0.0.1:PORT"
    const Journal& strangerJournal() const { return strangerJournal_; }

    // Called after every request, e.g. for the program's one-line request log.
    std::function<void(const JournalEntry&)> onRequest;

  private:
    struct Ruling {
        int status = 200;
        QByteArray contentType = "application/json";
        QByteArray body;
        QList<QPair<QByteArray, QByteArray>> headers = {};
    };
    struct Injected {
        Endpoint endpoint;
        Fault fault;
        Calls calls;
    };

    HttpAnswer handle(const HttpRequest& req);
    HttpAnswer stranger(const HttpRequest& req);
    JournalEntry entryOf(const HttpRequest& req) const;
    Endpoint classify(const JournalEntry& e) const;
    std::vector<Fault> faultsFor(const JournalEntry& e) const;
    HttpAnswer answer(const JournalEntry& e, const std::vector<Fault>& faults);
    Ruling faultAnswer(const JournalEntry& e, const Fault& f) const;
    Ruling serve(const JournalEntry& e, const std::vector<Fault>& faults);
    Ruling login(const JournalEntry& e);
    Ruling jwt(const JournalEntry& e);
    Ruling persons(const JournalEntry& e);
    // The car's resources: checks first, then one answer per endpoint.
    Ruling vehicle(const JournalEntry& e, const std::vector<Fault>& faults);
    std::optional<Ruling> refusal(const JournalEntry& e) const;
    Ruling battery(const QString& vin, const std::vector<Fault>& faults);
    Ruling cockpit(const QString& vin, const std::vector<Fault>& faults);
    Ruling location(const QString& vin);
    Ruling hvacStatus(const QString& vin);
    Ruling chargeCommand(const JournalEntry& e);
    Ruling hvacCommand(const JournalEntry& e);
    static Ruling refused(int status, const char* code, const char* text);
    bool authorised(const JournalEntry& e) const;
    QString issue(const QString& art);

    TimeSource zeit_;
    Settings settings_;
    SimCar car_;
    std::unique_ptr<SimHttpServer> server_;
    std::unique_ptr<SimHttpServer> strangerServer_;
    quint16 port_ = 0;
    quint16 strangerPort_ = 0;
    std::map<QString, int> hostsOff_;  // sub-domain -> status
    QStringList loginTokens_;
    QStringList idTokens_;  // oldest first
    int issued_ = 0;
    std::vector<Injected> faults_;
    std::map<Endpoint, int> calls_;
    Journal journal_;
    Journal strangerJournal_;
};

}  // namespace carsim
