/*
 * Drives the login, the data query and the commands against a simulated cloud and compares four
 * things: the returned text or value, the requests in the simulator's journal, the connection log,
 * and the state in globals and in the store. The tests call DaciaBefehle or holeAutodaten through
 * warte, which yields the result or lets the exception through. State is shared through globals
 * and the simulator, so table-driven tests clear log, journal and faults between cases. An
 * injected fault stays active until clearFaults, except one given to injectNext. Time moves
 * through uhr().vorstellen, which lets checks compare stored times with jetzt() exactly.
 */
#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "cloud/autodaten.h"
#include "cloud/cloudrunde.h"
#include "cloud/daciabefehle.h"
#include "cloudumgebung.h"
#include "cycle/programmlauf.h"
#include "cycle/sequenzen.h"
#include "store/ladedaten.h"

using carsim::Calls;
using carsim::Endpoint;
using carsim::Fault;
using E = Endpoint;

namespace {

class Anmeldung : public CloudTest {};

// A successful login is a chain of three requests in fixed order: the login, the token, then the
// account lookup. The journal's last entry of each kind is checked for host, path and form fields,
// and afterwards the outcome is read both from globals and from the store.
TEST_F(Anmeldung, ThreeRequestsWithTheirFieldsAndLines) {
    EXPECT_EQ(warte(DaciaBefehle().anmeldung()), "ok");
    EXPECT_EQ(folge(), (std::vector<E>{E::Login, E::Jwt, E::Persons}));

    const auto& login = *sim->journal().last(E::Login);
    EXPECT_EQ(login.host, "lb." + QString::fromUtf8(kelvaro::build::gigyaDomain));
    EXPECT_EQ(login.path, "/accounts.login");
    EXPECT_EQ(login.header("User-Agent"), "YourApp/1.0");
    EXPECT_EQ(login.field("ApiKey"), kelvaro::build::gigyaKeyDE);
    EXPECT_EQ(login.field("loginId"), sim->settings().loginId);
    EXPECT_EQ(login.field("include"), "data");
    EXPECT_EQ(login.field("sessionExpiration"), "60");
    const auto& jwt = *sim->journal().last(E::Jwt);
    EXPECT_EQ(jwt.field("fields"), "data.personId,data.gigyaDataCenter");
    EXPECT_EQ(jwt.field("expiration"), "87000");
    const auto& persons = *sim->journal().last(E::Persons);
    EXPECT_EQ(persons.path, "/commerce/v1/persons/" + sim->settings().personId);
    EXPECT_EQ(persons.query, "country=DE");
    EXPECT_EQ(persons.header("Content-type"), "application/vnd.api+json");

    const DaciaAnmeldedaten& d = *globals::daciaAnmeldedaten;
    EXPECT_EQ(d.id_token, sim->currentIdToken());
    EXPECT_EQ(d.accountId, sim->settings().accountId);
    EXPECT_EQ(d.tokenTime, jetzt());
    EXPECT_EQ(eintraege(),
              (QStringList{"gigya1 Anmeldung OK", "gigya2 Anmeldung OK", "kamereon Anmeldung ok"}));
    EXPECT_EQ(DBservice::lies<DaciaAnmeldedaten>(sammlungen::DaciaAnmeldedatenDB).accountId,
              sim->settings().accountId);
}

// With the short log a successful login leaves one line, that of the token step. The lines of the
// login and account steps belong to the detailed log.
TEST_F(Anmeldung, OnlyTheTokenLineWithoutDetailedLog) {
    globals::config->logGenau = false;
    EXPECT_EQ(warte(DaciaBefehle().anmeldung()), "ok");
    EXPECT_EQ(eintraege(), QStringList{"gigya2 Anmeldung OK"});
}

// A failing step ends the chain, so the request count tells where it stopped: 1 for the login, 2
// for the token, 3 for the account lookup. Dropped connections, refusals and unreadable answers
// lead to the same result text for the step; none of them leaves the login as an exception.
TEST_F(Anmeldung, EachStepFails) {
    struct Fall {
        const char* name;
        E wo;
        Fault fehler;
        const char* ergebnis;
        const char* zeile;
        int anfragen;
    };
    const Fall faelle[] = {
        {"login dropped", E::Login, Fault::drop(), "gigya1 Fehler", "gigya1 Anmeldung Fehler", 1},
        {"login statusCode 403", E::Login, Fault::identityRefusal(), "gigya1 Fehler",
         "gigya1 Anmeldung Fehler", 1},
        {"login not JSON", E::Login, Fault::notJson(), "gigya1 Fehler", "gigya1 Anmeldung Fehler",
         1},
        {"token statusCode 403", E::Jwt, Fault::identityRefusal(), "gigya2 Fehler",
         "gigya2 Anmeldung Fehler", 2},
        {"token 5xx", E::Jwt, Fault::serverError(503), "gigya2 Fehler", "gigya2 Anmeldung Fehler",
         2},
        {"persons 401", E::Persons, Fault::refuse(401), "kamereon Fehler",
         "kamereon Anmeldung Fehler", 3},
        {"persons dropped", E::Persons, Fault::drop(), "kamereon Fehler",
         "kamereon Anmeldung Fehler", 3},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        sim->clearFaults();
        sim->clearJournal();
        sim->inject(f.wo, f.fehler);
        globals::logging->verbindungen.clear();
        DaciaAnmeldedaten& d = *globals::daciaAnmeldedaten;
        // Marker values show what a failed login overwrites. They are set again for each case,
        // because a failure at the account lookup has already put a new token in place of "alt".
        d.id_token = QStringLiteral("alt");
        d.accountId = QStringLiteral("false");
        const QDateTime alteZeit = d.tokenTime;
        // The clock must move before the attempt; otherwise a tokenTime wrongly renewed by a
        // failed login could equal the old one and the check below would prove nothing.
        uhr().vorstellen(60);
        EXPECT_EQ(warte(DaciaBefehle().anmeldung()), f.ergebnis);
        EXPECT_EQ(sim->journal().all().size(), size_t(f.anfragen));
        EXPECT_EQ(eintraege().last(), f.zeile);
        // The time of the token counts only for a complete login. Even when the account lookup
        // fails after a new id_token has arrived, tokenTime and accountId keep their old values.
        EXPECT_EQ(d.tokenTime, alteZeit);
        EXPECT_EQ(d.accountId, "false");
        // A failure at the account lookup keeps the new token.
        EXPECT_EQ(d.id_token == QLatin1String("alt"), f.wo != E::Persons);
    }
}

// The login request itself succeeds here, but the answer has no person to look up. The step is
// reported as failed and the chain stops before the token request.
TEST_F(Anmeldung, AnAcceptedLoginWithoutPersonIsAFailure) {
    sim->settings().personId = QString();
    EXPECT_EQ(warte(DaciaBefehle().anmeldung()), "gigya1 Fehler");
    EXPECT_EQ(folge(), std::vector<E>{E::Login});
    EXPECT_EQ(eintraege(), QStringList{"gigya1 Anmeldung Fehler"});
}

// Both refusals are decided before a request goes out. The journal is not cleared between the two
// halves, so the last check covers the contact mode as well as the country.
TEST_F(Anmeldung, NothingIsSentWithoutContactOrForAnUnknownCountry) {
    globals::config->daciaKontaktMode = DaciaKontaktMode::Stunden;
    EXPECT_EQ(warte(DaciaBefehle().anmeldung()), "DaciaAbfrage aus: Anmeldung");
    EXPECT_EQ(eintraege(), QStringList{"DaciaAbfrage aus: Anmeldung"});

    globals::config->daciaKontaktMode = DaciaKontaktMode::An;
    globals::daciaAnmeldedaten->country = QStringLiteral("FR");
    EXPECT_EQ(warte(DaciaBefehle().anmeldung()), "gigya1 Fehler");
    EXPECT_EQ(eintraege().last(), "Anmeldung Fehler: Land FR wird nicht unterstützt");
    EXPECT_TRUE(sim->journal().all().empty());
}

// Decides by the token's age whether a login is due. Mode 1 keeps a token of 11 hours and renews
// one of 13; mode 2 with zyklus 5 keeps 170 seconds and renews at 190, while with zyklus 2 one
// second is already too old. Modes 3 and 7 renew after one second too. The call returns true
// whether or not a login was needed.
TEST_F(Anmeldung, TokenAgeByRenewalMode) {
    struct Fall {
        int modus, zyklus, alterSekunden;
        bool anmeldung;
    };
    const Fall faelle[] = {
        {1, 10, 11 * 3600, false}, {1, 10, 13 * 3600, true}, {2, 5, 170, false}, {2, 5, 190, true},
        {2, 2, 1, true},           {3, 10, 1, true},         {7, 10, 1, true},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(testing::Message() << f.modus << "/" << f.zyklus << "/" << f.alterSekunden);
        sim->clearJournal();
        globals::daciaAnmeldedaten->tokenModeAktuell = f.modus;
        globals::config->zyklus = f.zyklus;
        // The age is made by dating the token back, not by moving the clock. It has to be set in
        // each case, since a renewal in the case before has put tokenTime to the present.
        globals::daciaAnmeldedaten->tokenTime = jetzt().addSecs(-f.alterSekunden);
        EXPECT_TRUE(warte(DaciaBefehle().tokenalterTest()));
        EXPECT_EQ(sim->journal().count(E::Login), f.anmeldung ? 1 : 0);
    }
    // A fresh installation logs in at its first request.
    globals::daciaAnmeldedaten->tokenModeAktuell = 1;
    // Mode 1 is set again because the table ends with mode 7, which renews even a token one second
    // old. In mode 1 the login shows that the initial tokenTime counts as expired.
    globals::daciaAnmeldedaten->tokenTime = DaciaAnmeldedaten::create().tokenTime;
    sim->clearJournal();
    warte(DaciaBefehle().tokenalterTest());
    EXPECT_EQ(sim->journal().count(E::Login), 1);
}

// The token has an age of zero and is still replaced by exactly one login. The reset writes its
// own line before the lines of that login.
TEST_F(Anmeldung, TokenResetLogsInAgain) {
    globals::daciaAnmeldedaten->tokenModeAktuell = 2;
    globals::daciaAnmeldedaten->tokenTime = jetzt();
    EXPECT_TRUE(warte(DaciaBefehle().tokenReset()));
    EXPECT_EQ(sim->journal().count(E::Login), 1);
    EXPECT_EQ(eintraege().first(), "Token Reset");
}

// Pins the exact text of addresses, headers and bodies built from the login data. Account, car and
// token are set to short markers before the object is built, so each can be found in the result.
TEST_F(Anmeldung, AddressesHeadersAndBodies) {
    DaciaAnmeldedaten& d = *globals::daciaAnmeldedaten;
    d.accountId = QStringLiteral("ACC");
    d.vin = QStringLiteral("VIN1");
    d.id_token = QStringLiteral("TOK");
    const DaciaBefehle c;
    const QString basis = QString::fromUtf8(kelvaro::build::kamereonUrl);
    // The first argument becomes the version in the path: "2" gives car-adapter/v2. The resource
    // decides the rest of the route: battery-status and actions/hvac-start go through
    // kca/car-adapter and cars, but charge/pause-resume goes through kcm and vehicles.
    EXPECT_EQ(c.befehlsUrl("2", "battery-status"),
              basis +
                  "/commerce/v1/accounts/ACC/kamereon/kca/car-adapter/v2/cars/VIN1/"
                  "battery-status?country=DE");
    EXPECT_EQ(c.befehlsUrl("1", "charge/pause-resume"),
              basis +
                  "/commerce/v1/accounts/ACC/kamereon/kcm/v1/vehicles/VIN1/charge/"
                  "pause-resume?country=DE");
    EXPECT_EQ(c.befehlsUrl("1", "actions/hvac-start"),
              basis +
                  "/commerce/v1/accounts/ACC/kamereon/kca/car-adapter/v1/cars/VIN1/actions/"
                  "hvac-start?country=DE");
    // The command names differ from the wire values: "stop" sends the action pause and "start"
    // sends resume. Bodies are compared as text, so the order of the members and the missing
    // spaces matter as well.
    EXPECT_EQ(c.battery.value("stop"),
              R"({"data":{"type":"ChargePauseResume","attributes":{"action":"pause"}}})");
    EXPECT_EQ(c.battery.value("start"),
              R"({"data":{"type":"ChargePauseResume","attributes":{"action":"resume"}}})");
    EXPECT_EQ(
        c.klima.value("startJson"),
        R"({"data":{"type":"HvacStart","attributes":{"action":"start","targetTemperature":"21"}}})");
    EXPECT_EQ(c.header(), (Kopfzeilen{{"apikey", kelvaro::build::kamereonKey},
                                      {"x-gigya-id_token", "TOK"},
                                      {"Content-type", "application/vnd.api+json"}}));
    const QString domain = QString::fromUtf8(kelvaro::build::gigyaDomain);
    // Only server 2 leads to the accounts host. The values 0 and 5 fall back to lb just like 1, so
    // an unexpected number still yields a usable address.
    for (int server : {0, 1, 2, 5}) {
        d.loginServerAktuell = server;
        const QString sub = server == 2 ? "accounts" : "lb";
        // gigyaUrl and gigyaUrl2 are members, not calls, so a new object is built after each
        // change of loginServerAktuell to pick up the server.
        EXPECT_EQ(DaciaBefehle().gigyaUrl, "https://" + sub + "." + domain + "/accounts.login");
        EXPECT_EQ(DaciaBefehle().gigyaUrl2, "https://" + sub + "." + domain + "/accounts.getJWT");
    }
    // Whole numbers keep one decimal, 1.0 and not 1, the same form in which the charging status
    // appears in the log lines expected by other tests.
    EXPECT_EQ(reellText(1.0), "1.0");
    EXPECT_EQ(reellText(0.0), "0.0");
    EXPECT_EQ(reellText(0.5), "0.5");
}

class Abfrage : public CloudTest {};

// A run without a valid token makes seven requests: three for the login, then battery, cockpit,
// location and climate. The results must be in globals and in the store, together with the times
// of the last query and the last contact.
TEST_F(Abfrage, FullRunQueriesFourResourcesAndStoresThem) {
    warte(holeAutodaten());
    EXPECT_EQ(folge(), (std::vector<E>{E::Login, E::Jwt, E::Persons, E::Battery, E::Cockpit,
                                       E::Location, E::Hvac}));
    EXPECT_EQ(globals::autoInfos->batteryStatus.batteryLevel, 50);
    EXPECT_EQ(globals::autoInfos->cockpit.totalMileage, 12000);
    EXPECT_EQ(DBservice::lies<BatteryStatus>(sammlungen::BatteryStatusDB).batteryLevel, 50);
    EXPECT_EQ(DBservice::lies<Cockpit>(sammlungen::CockpitDB).totalMileage, 12000);
    EXPECT_EQ(DBservice::lies<HvacStatus>(sammlungen::HvacStatusDB).hvacStatus, "off");
    EXPECT_TRUE(eintraege().contains("Batterie 50% Charging 0.0 Plugin 1"));
    EXPECT_TRUE(eintraege().contains("Hole Klima Daten OK"));
    const auto k = DBservice::lies<LadeKlimaKonfig>(sammlungen::LadeKlimaKonfigDB);
    EXPECT_EQ(k.letzteAbfrage, jetzt());
    EXPECT_EQ(k.letzterKontakt, jetzt());
    EXPECT_FALSE(DBservice::lies<Arbeitsdaten>(sammlungen::ArbeitsdatenDB).batteryHoleFehler);

    // The second run: the level of the first becomes the previous value.
    sim->car().startCharging();
    // Twenty minutes of simulated charging raise the level from 50 to 60. The span is also short
    // enough for the token to stay valid, so the second run needs no login.
    uhr().vorstellen(20 * 60);
    warte(holeAutodaten());
    EXPECT_EQ(globals::autoInfos->batteryStatus.batteryLevel, 60);
    // The old level and charging status are moved to the previous values before the new answer
    // replaces them: after the second run 60 is current and 50 is previous.
    EXPECT_EQ(globals::ladeKlimaKonfig->letzterBatteriewert, 50);
    EXPECT_EQ(globals::ladeKlimaKonfig->letzterChargingStatus, 0.0);
    EXPECT_TRUE(eintraege().contains("Batterie 60% Charging 1.0 Plugin 1"));
    EXPECT_EQ(sim->journal().count(E::Login), 1) << "a token of 20 minutes is kept";
}

// Normally the current level would become the previous one, here 44 in place of 7. With the last
// contact 15 minutes ahead of the clock this step is left out and 7 stays, while the contact time
// is put back to the present.
TEST_F(Abfrage, ContactInTheFutureKeepsThePreviousValues) {
    globals::autoInfos->batteryStatus.batteryLevel = 44;
    globals::ladeKlimaKonfig->letzterBatteriewert = 7;
    globals::ladeKlimaKonfig->letzterKontakt = jetzt().addSecs(15 * 60);
    warte(holeAutodaten());
    EXPECT_EQ(globals::ladeKlimaKonfig->letzterBatteriewert, 7);
    EXPECT_EQ(globals::ladeKlimaKonfig->letzterKontakt, jetzt());
}

// An answer with a member of an unexpected kind is not a failed query. The record falls back to
// its defaults, with level, plug status and mileage at 0, the error flag from earlier is cleared,
// and the run goes on to the climate query.
TEST_F(Abfrage, UnreadableValuesFallBackToDefaults) {
    sim->inject(E::Battery, Fault::chargingStatusInteger());
    sim->inject(E::Cockpit, Fault::realMileage());
    globals::arbeitsdaten->batteryHoleFehler = true;
    warte(holeAutodaten());
    EXPECT_EQ(globals::autoInfos->batteryStatus.batteryLevel, 0);
    EXPECT_EQ(globals::autoInfos->batteryStatus.plugStatus, 0);
    EXPECT_EQ(globals::autoInfos->cockpit.totalMileage, 0);
    EXPECT_FALSE(globals::arbeitsdaten->batteryHoleFehler);
    EXPECT_EQ(sim->journal().count(E::Hvac), 1);

    sim->clearFaults();
    sim->inject(E::Battery, Fault::noRemainingTime());
    warte(holeAutodaten());
    // The default record is also written to the store, so the level saved there is 0 after an
    // unreadable answer.
    EXPECT_EQ(DBservice::lies<BatteryStatus>(sammlungen::BatteryStatusDB).batteryLevel, 0);
}

// A refusal of the session itself (401, 403) first renews it: see below.
TEST_F(Abfrage, RefusedBatterySwapsTheLoginServerOnAutomaticChoice) {
    // With auswahl 0 a refused battery query moves the login server to the other one, 1 to 2 and 2
    // to 1. A fixed choice of 1 or 2 stays as it is, and no swap line is written.
    struct Fall {
        int auswahl, aktuell, danach;
        bool genau;
        QStringList zeilen;
    };
    const Fall faelle[] = {
        {0, 1, 2, true, {"Tausche Login-Server zu 2", "Hole Batterie Daten Fehler"}},
        {0, 2, 1, false, {"Tausche Login-Server zu 1", "Hole Daten fehler"}},
        {1, 1, 1, true, {"Hole Batterie Daten Fehler"}},
        {2, 2, 2, true, {"Hole Batterie Daten Fehler"}},
    };
    sim->inject(E::Battery, Fault::refuse(404));
    for (const Fall& f : faelle) {
        SCOPED_TRACE(testing::Message() << f.auswahl << "/" << f.aktuell);
        globals::daciaAnmeldedaten->loginServerAuswahl = f.auswahl;
        globals::daciaAnmeldedaten->loginServerAktuell = f.aktuell;
        // A fresh token keeps the age check from logging in, so the battery query is the only
        // request a case can start with.
        globals::daciaAnmeldedaten->tokenTime = jetzt();
        globals::config->logGenau = f.genau;
        globals::logging->verbindungen.clear();
        sim->clearJournal();
        const BatteryStatus vorher = globals::autoInfos->batteryStatus;
        warte(holeAutodaten());
        // A refused battery query ends the run: cockpit, location and climate are not asked. The
        // 404 also brings no new login, unlike 401 and 403.
        EXPECT_EQ(folge(), std::vector<E>{E::Battery});
        EXPECT_EQ(globals::daciaAnmeldedaten->loginServerAktuell, f.danach);
        EXPECT_EQ(eintraege(), f.zeilen);
        EXPECT_TRUE(DBservice::lies<Arbeitsdaten>(sammlungen::ArbeitsdatenDB).batteryHoleFehler);
        EXPECT_EQ(globals::autoInfos->batteryStatus, vorher);
    }
}

// A session the cloud no longer accepts (another login replaced it) is
// renewed at once and the query asked again; a refusal that the fresh login
// does not end swaps the login server. One renewal per run.
TEST_F(Abfrage, ARefusedSessionIsRenewedOncePerRun) {
    struct Fall {
        const char* name;
        std::function<void(carsim::CarSim&)> ablehnen;
        std::vector<int> batterie;  // the statuses of the battery requests over two runs
        std::vector<E> folge;       // the requests of the first run's query
    };
    // The full sequence after a recoverable refusal: the battery query fails, the three login
    // requests follow, the battery query is repeated, and then the rest of the run continues as
    // usual.
    const std::vector<E> erneuert{E::Battery, E::Login,   E::Jwt,      E::Persons,
                                  E::Battery, E::Cockpit, E::Location, E::Hvac};
    const Fall faelle[] = {
        {"token revoked",
         [](carsim::CarSim& s) { s.invalidateTokens(); },
         {401, 200, 200},
         erneuert},
        {"403 once",
         [](carsim::CarSim& s) { s.injectNext(E::Battery, 1, Fault::refuse(403)); },
         {403, 200, 200},
         erneuert},
        {"401 for good",
         [](carsim::CarSim& s) { s.inject(E::Battery, Fault::refuse(401)); },
         {401, 401, 401, 401},
         {E::Battery, E::Login, E::Jwt, E::Persons, E::Battery}},
    };
    globals::config->logGenau = true;
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        sim->clearFaults();
        // Each case starts from a valid session and one clean query. This must come after
        // clearFaults, and the journal and log are emptied only afterwards, so that the
        // preparation does not count.
        ASSERT_EQ(warte(DaciaBefehle().anmeldung()), "ok");
        warte(holeAutodaten());
        sim->clearJournal();
        globals::logging->verbindungen.clear();
        f.ablehnen(*sim);
        // The last expected status tells whether the refusal outlives the renewal: 200 means the
        // new login helped, 401 means it did not.
        const bool bleibt = f.batterie.back() != 200;
        {
            // The object marks one run for as long as it lives. The query and the command below
            // share it, which is why they share a single renewal; the next block opens a new run
            // with a renewal of its own.
            const cloud::Runde runde;
            warte(holeAutodaten());
            EXPECT_EQ(folge(), f.folge);
            EXPECT_EQ(globals::daciaAnmeldedaten->loginServerAktuell, bleibt ? 2 : 1)
                << "swapped only when the fresh login did not help";
            // A command in the same run brings no second login, and goes out.
            EXPECT_TRUE(warte(DaciaBefehle().ladenStart(QStringLiteral("stop"))));
            EXPECT_EQ(sim->journal().count(E::Login), 1);
        }
        EXPECT_TRUE(eintraege().contains("Sitzung abgelehnt: neue Anmeldung"));
        {
            const cloud::Runde runde;
            warte(holeAutodaten());
        }
        std::vector<int> status;
        for (const auto& e : sim->journal().of(E::Battery)) {
            status.push_back(e.status);
        }
        // Traced for a revoked token: 401 and, after the login, 200 in the first run, then 200 in
        // the second. For the lasting refusal each run asks twice, once before and once after its
        // login, which gives four times 401.
        EXPECT_EQ(status, f.batterie);
        EXPECT_EQ(sim->journal().count(E::Login), bleibt ? 2 : 1) << "one renewal per run";
        // In the lasting case the server was swapped twice, from 1 to 2 in the first run and back
        // to 1 in the second. In the other cases it never moved.
        EXPECT_EQ(globals::daciaAnmeldedaten->loginServerAktuell, 1);
        EXPECT_EQ(globals::arbeitsdaten->batteryHoleFehler, bleibt);
    }
}

// Values the car could never report: the query failed, nothing of it is kept
// or stored, and the login server stays.
TEST_F(Abfrage, AnImplausibleAnswerIsAFailedQuery) {
    struct Fall {
        E wo;
        const char* member;
        int wert;
        const char* zeile;  // empty: plausible
    };
    // The cases show where the line is drawn: a level of 100 is accepted, 101 and -1 are not; a
    // mileage of 250000 is accepted, -1 and 2147483647 are not. The log line names the resource,
    // the quantity and the rejected value.
    const Fall faelle[] = {
        {E::Battery, "batteryLevel", 2147483647,
         "Unplausible Antwort (battery-status): Ladestand 2147483647 %"},
        {E::Battery, "batteryLevel", -1, "Unplausible Antwort (battery-status): Ladestand -1 %"},
        {E::Battery, "batteryLevel", 101, "Unplausible Antwort (battery-status): Ladestand 101 %"},
        {E::Battery, "batteryLevel", 100, ""},
        {E::Battery, "batteryAutonomy", -3,
         "Unplausible Antwort (battery-status): Reichweite -3 km"},
        {E::Battery, "batteryAutonomy", 2147483647,
         "Unplausible Antwort (battery-status): Reichweite 2147483647 km"},
        {E::Battery, "chargingRemainingTime", 2147483647,
         "Unplausible Antwort (battery-status): Restladezeit 2147483647 min"},
        {E::Battery, "chargingRemainingTime", -1,
         "Unplausible Antwort (battery-status): Restladezeit -1 min"},
        {E::Cockpit, "totalMileage", -1, "Unplausible Antwort (cockpit): Kilometerstand -1 km"},
        {E::Cockpit, "totalMileage", 2147483647,
         "Unplausible Antwort (cockpit): Kilometerstand 2147483647 km"},
        {E::Cockpit, "totalMileage", 250000, ""},
    };
    ASSERT_EQ(warte(DaciaBefehle().anmeldung()), "ok");
    for (const Fall& f : faelle) {
        SCOPED_TRACE(testing::Message() << f.member << " " << f.wert);
        warte(holeAutodaten());
        // Copies, not references, since the run below may change the objects in globals and the
        // comparison needs the state before it.
        const AutoInfos vorher = *globals::autoInfos;
        const auto gespeichert = DBservice::lies<BatteryStatus>(sammlungen::BatteryStatusDB);
        sim->clearFaults();
        sim->inject(f.wo, Fault::member(f.member, f.wert));
        sim->clearJournal();
        globals::logging->verbindungen.clear();
        warte(holeAutodaten());
        const bool plausibel = *f.zeile == 0;
        const bool batterie = f.wo == E::Battery;
        EXPECT_EQ(eintraege().contains(f.zeile), !plausibel);
        if (batterie) {
            EXPECT_EQ(globals::autoInfos->batteryStatus == vorher.batteryStatus, !plausibel);
        } else {
            EXPECT_EQ(globals::autoInfos->cockpit == vorher.cockpit, !plausibel);
        }
        // Only an implausible battery answer sets the error flag and ends the run. An implausible
        // cockpit answer is dropped by itself, and the climate query is still made.
        EXPECT_EQ(globals::arbeitsdaten->batteryHoleFehler, !plausibel && batterie);
        if (!plausibel && batterie) {
            EXPECT_EQ(DBservice::lies<BatteryStatus>(sammlungen::BatteryStatusDB), gespeichert);
            EXPECT_EQ(folge(), std::vector<E>{E::Battery}) << "nothing more is asked";
        } else {
            EXPECT_EQ(sim->journal().count(E::Hvac), 1) << "the other queries go on";
        }
        EXPECT_EQ(globals::daciaAnmeldedaten->loginServerAktuell, 1);
    }
}

// Cockpit, location and climate are independent of each other: a refusal with 500 changes the line
// of its own query and the others still report OK. With the short log none of the three writes a
// line, not even on failure.
TEST_F(Abfrage, EachSmallQueryWritesItsOwnLineWithDetailedLog) {
    struct Fall {
        const char* name;
        std::optional<E> abgelehnt;
        bool genau;
        QStringList zeilen;  // after the battery line
    };
    const Fall faelle[] = {
        {"all answered",
         std::nullopt,
         true,
         {"Hole Cockpit Daten OK", "Hole Location Daten OK", "Hole Klima Daten OK"}},
        {"cockpit refused",
         E::Cockpit,
         true,
         {"Hole Cockpit Daten Fehler", "Hole Location Daten OK", "Hole Klima Daten OK"}},
        {"location refused",
         E::Location,
         true,
         {"Hole Cockpit Daten OK", "Hole Location Daten Fehler", "Hole Klima Daten OK"}},
        {"climate refused",
         E::Hvac,
         true,
         {"Hole Cockpit Daten OK", "Hole Location Daten OK", "Hole Klima Daten Fehler"}},
        {"climate refused, short log", E::Hvac, false, {}},
    };
    // Logging in beforehand keeps the login lines out of the expected lists, because the log is
    // cleared before each query.
    ASSERT_EQ(warte(DaciaBefehle().anmeldung()), "ok");
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        sim->clearFaults();
        if (f.abgelehnt) {
            sim->inject(*f.abgelehnt, Fault::refuse(500));
        }
        globals::config->logGenau = f.genau;
        globals::logging->verbindungen.clear();
        warte(holeAutodaten());
        EXPECT_EQ(eintraege(), QStringList{"Batterie 50% Charging 0.0 Plugin 1"} + f.zeilen);
    }
}

// The login and the query each note that contact is off. The blocked query is then handled like a
// refused one: the login server is swapped and the error flag is set, although no request went
// out.
TEST_F(Abfrage, ContactModeAusSendsNothing) {
    globals::config->daciaKontaktMode = DaciaKontaktMode::Aus;
    globals::config->logGenau = false;
    warte(holeAutodaten());
    EXPECT_TRUE(sim->journal().all().empty());
    EXPECT_EQ(eintraege(),
              (QStringList{"DaciaAbfrage aus: Anmeldung", "DaciaAbfrage aus: HoleDaten",
                           "Tausche Login-Server zu 2", "Hole Daten fehler"}));
    EXPECT_TRUE(globals::arbeitsdaten->batteryHoleFehler);
}

// Unlike a refusal, an unreadable answer, a dropped connection or a time-out leaves holeAutodaten
// as an exception. The battery status is stored before location and climate are asked, so a
// failure there does not lose it, and the query time is in the store even when the battery query
// itself failed.
TEST_F(Abfrage, FailuresThatEscapeKeepWhatWasSaved) {
    struct Fall {
        const char* name;
        E wo;
        Fault fehler;
        bool batterieGespeichert;
    };
    const Fall faelle[] = {
        {"climate not JSON", E::Hvac, Fault::notJson(), true},
        {"location dropped", E::Location, Fault::drop(), true},
        {"battery time-out", E::Battery, Fault::slow(4000), false},
        {"battery not JSON", E::Battery, Fault::notJson(), false},
    };
    ASSERT_EQ(warte(DaciaBefehle().anmeldung()), "ok");
    int stand = 60;
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        sim->clearFaults();
        sim->inject(f.wo, f.fehler);
        // A new level for each case keeps an older stored value from passing as the new one. In
        // the third case the store still holds 62 while the car stands at 63, so the comparison
        // correctly yields false.
        sim->car().setLevel(++stand);
        EXPECT_ANY_THROW(warte(holeAutodaten()));
        EXPECT_EQ(DBservice::lies<BatteryStatus>(sammlungen::BatteryStatusDB).batteryLevel == stand,
                  f.batterieGespeichert);
        EXPECT_EQ(DBservice::lies<LadeKlimaKonfig>(sammlungen::LadeKlimaKonfigDB).letzteAbfrage,
                  jetzt());
    }
}

class Befehl : public CloudTest {
  protected:
    // The login happens here, so the command tests find only their own requests and lines. The
    // base set-up must run first, as it prepares the simulator. The fixed battery status explains
    // later values: level 73, and plug 1 with charging 1.0 as "1 1.0" in the log.
    void SetUp() override {
        CloudTest::SetUp();
        warte(DaciaBefehle().anmeldung());
        globals::logging->verbindungen.clear();
        sim->clearJournal();
        globals::autoInfos->batteryStatus = BatteryStatus{jetzt(), 73, 150, 1, 1.0, 60};
    }
};

// The counter rises with each command sent, even an accepted one. The fourth attempt still goes
// out; then the command is given up and the counter returns to 0, hence 1, 2, 3, 0 with four
// requests. Giving up sets plugin3Fehler only for a start with plug status 3, not for a stop or
// for another plug status.
TEST_F(Befehl, FourAttemptsThenGiveUp) {
    struct Fall {
        const char* aktion;
        int stecker;
        bool plugin3;
        const char* geloescht;
    };
    const Fall faelle[] = {
        {"start", 3, true, "Befehl Laden Start gelöscht"},
        {"start", 1, false, "Befehl Laden Start gelöscht"},
        {"stop", 3, false, "Befehl Laden Stopp gelöscht"},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(testing::Message() << f.aktion << " " << f.stecker);
        // New working data for each case resets the counters and plugin3Fehler, which an earlier
        // case may have set.
        globals::arbeitsdaten.set(Arbeitsdaten::create());
        globals::autoInfos->batteryStatus.plugStatus = f.stecker;
        globals::logging->verbindungen.clear();
        sim->clearJournal();
        const bool start = QLatin1String(f.aktion) == QLatin1String("start");
        std::vector<int> zaehler;
        for (int i = 0; i < 4; ++i) {
            warte(DaciaBefehle().ladenStart(QString::fromLatin1(f.aktion)));
            zaehler.push_back(start ? globals::arbeitsdaten->befehlLadenSart
                                    : globals::arbeitsdaten->befehlLadenStopp);
            uhr().vorstellen(60);
        }
        EXPECT_EQ(zaehler, (std::vector<int>{1, 2, 3, 0}));
        EXPECT_EQ(sim->journal().count(E::ChargeCommand), 4);
        EXPECT_EQ(globals::arbeitsdaten->plugin3Fehler, f.plugin3);
        EXPECT_TRUE(eintraege().contains(f.geloescht));
        EXPECT_EQ(DBservice::lies<Arbeitsdaten>(sammlungen::ArbeitsdatenDB).befehlLadenSart, 0);
    }
    // The journal is cleared per case, so this is the last request of the final case, a stop, and
    // its body therefore carries pause.
    const auto& letzter = *sim->journal().last(E::ChargeCommand);
    EXPECT_EQ(letzter.path, "/commerce/v1/accounts/" + sim->settings().accountId +
                                "/kamereon/kcm/v1/vehicles/" + sim->settings().vin +
                                "/charge/pause-resume");
    EXPECT_EQ(letzter.body,
              R"({"data":{"type":"ChargePauseResume","attributes":{"action":"pause"}}})");
}

// An accepted stop takes the current level, 73, as the previous battery value. A refused one
// leaves the 10 set here and returns no value. Both count as attempts, so the counter ends at 2.
TEST_F(Befehl, AcceptedAndRefusedStops) {
    globals::ladeKlimaKonfig->letzterBatteriewert = 10;
    EXPECT_TRUE(warte(DaciaBefehle().ladenStart("stop")).has_value());
    EXPECT_EQ(globals::ladeKlimaKonfig->letzterBatteriewert, 73);
    EXPECT_EQ(eintraege().last(), "Laden stop OK 1 1.0");

    globals::ladeKlimaKonfig->letzterBatteriewert = 10;
    sim->inject(E::ChargeCommand, Fault::refuse(400));
    uhr().vorstellen(60);
    EXPECT_FALSE(warte(DaciaBefehle().ladenStart("stop")).has_value());
    EXPECT_EQ(globals::ladeKlimaKonfig->letzterBatteriewert, 10);
    EXPECT_EQ(eintraege().last(), "Laden stop Fehler 1 1.0");
    EXPECT_EQ(globals::arbeitsdaten->befehlLadenStopp, 2);
}

TEST_F(Befehl, ClimateStart) {
    EXPECT_TRUE(warte(DaciaBefehle().klimaStart()).has_value());
    EXPECT_EQ(eintraege().last(), "Klima Start OK");
    EXPECT_EQ(
        sim->journal().last(E::HvacCommand)->body,
        R"({"data":{"type":"HvacStart","attributes":{"action":"start","targetTemperature":"21"}}})");

    sim->inject(E::HvacCommand, Fault::refuse(400));
    uhr().vorstellen(60);
    EXPECT_FALSE(warte(DaciaBefehle().klimaStart()).has_value());
    EXPECT_EQ(eintraege().last(), "Klima Start Fehler");
    EXPECT_EQ(globals::arbeitsdaten->befehlKlimaStart, 2);

    globals::config->daciaKontaktMode = DaciaKontaktMode::Stunden;
    uhr().vorstellen(60);
    EXPECT_FALSE(warte(DaciaBefehle().klimaStart()).has_value());
    EXPECT_EQ(eintraege().last(), "DaciaAbfrage aus: KlimaStart");
    // The attempt is counted although the contact mode blocked the request: the counter reaches 3
    // while the journal holds only two climate commands.
    EXPECT_EQ(globals::arbeitsdaten->befehlKlimaStart, 3);
    EXPECT_FALSE(warte(DaciaBefehle().ladenStart("stop")).has_value());
    EXPECT_EQ(eintraege().last(), "DaciaAbfrage aus: Laden stop");
    EXPECT_EQ(sim->journal().count(E::HvacCommand), 2);
}

// A refused command is not sent again at once; the next request, in the next
// run, logs in afresh first.
TEST_F(Befehl, ARefusedCommandRenewsTheSessionBeforeTheNextRequest) {
    sim->invalidateTokens();
    for (int i = 0; i < 2; ++i) {
        // A new run per pass is essential, since the refusal in the first pass takes effect at the
        // start of the next one. The first command returns nothing; the second logs in and then
        // succeeds.
        const cloud::Runde runde;
        EXPECT_EQ(warte(DaciaBefehle().ladenStart(QStringLiteral("stop"))).has_value(), i == 1);
    }
    EXPECT_EQ(folge(),
              (std::vector<E>{E::ChargeCommand, E::Login, E::Jwt, E::Persons, E::ChargeCommand}));
    EXPECT_EQ(globals::arbeitsdaten->befehlLadenStopp, 2);
}

// The counter is stored before the request is sent, so the attempt is on record even when the
// connection breaks. A broken connection reaches the caller as TransportFehler, whereas a refusal
// gives an empty result.
TEST_F(Befehl, TransportFailureEscapesWithTheCounterSaved) {
    sim->inject(E::ChargeCommand, Fault::drop());
    EXPECT_THROW(warte(DaciaBefehle().ladenStart("start")), TransportFehler);
    EXPECT_EQ(DBservice::lies<Arbeitsdaten>(sammlungen::ArbeitsdatenDB).befehlLadenSart, 1);
}

// Uses the plain base class instead of CloudTest, because this test needs a cloud that does not
// answer.
class StartOhneCloud : public KelvaroTest {};

TEST_F(StartOhneCloud, StartUpFinishesWhenTheCloudIsUnreachable) {
    // Points the cloud traffic at a local port where no server is expected, so that requests fail
    // without leaving the machine.
    cloud::setzeUmleitung(QStringLiteral("http://127.0.0.1:9"));
    Mitschnitt mitschnitt;
    Programmlauf lauf(QStringLiteral("1.0.0"), dir.path());
    warte(lauf.starte());
    const std::string aus = mitschnitt.ende().toStdString();
    // The redirection outlives this test, so it is put back before the checks, ready for the tests
    // that follow.
    cloud::setzeUmleitung(QString::fromUtf8(kelvaro::build::cloudRoute));
    EXPECT_NE(aus.find("Auswertung beim Start abgebrochen"), std::string::npos) << aus;
    // The restart line and the query's first steps were saved before the error.
    EXPECT_TRUE(DBservice::lies<Logging>(sammlungen::LoggingDB)
                    .verbindungen.first()
                    .contains("gigya1 Anmeldung Fehler"));
}

}  // namespace

namespace {

class Geheimnisse : public CloudTest {};

// Runs the paths that handle secrets, namely a query with login, both commands and a login that
// fails at the account lookup, and then searches the captured output and the connection log for
// them.
TEST_F(Geheimnisse, NeverInTheLogOrOnStandardOutput) {
    Mitschnitt mitschnitt;
    warte(holeAutodaten());
    warte(DaciaBefehle().ladenStart("start"));
    warte(DaciaBefehle().klimaStart());
    sim->inject(E::Persons, Fault::refuse(401));
    warte(DaciaBefehle().tokenReset());
    const std::string aus = mitschnitt.ende().toStdString();
    const std::string log = globals::logging->toJson().dump();
    // Collected after the last login, so the token searched for is the one issued most recently,
    // the one from the reset.
    const std::string geheim[] = {sim->currentIdToken().toStdString(),
                                  sim->settings().password.toStdString(),
                                  kelvaro::build::gigyaKeyDE, kelvaro::build::kamereonKey};
    for (const std::string& g : geheim) {
        // An empty text would be found at position 0 of any output and look like a leak, so a
        // missing secret is reported here as its own failure.
        ASSERT_FALSE(g.empty());
        EXPECT_EQ(aus.find(g), std::string::npos) << "standard output";
        EXPECT_EQ(log.find(g), std::string::npos) << "connection log";
    }
}

}  // namespace
