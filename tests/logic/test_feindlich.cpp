// Hostile answers of the cloud: nested too deep, too big, trickling, endless,
// redirecting to another host. None crashes the program, none holds a cycle
// beyond the request deadline, none makes a credential leave its host, and the
// next cycle works as before.
#include <gtest/gtest.h>

#include "cloud/cloudrunde.h"
#include "cloud/daciabefehle.h"
#include "cloudumgebung.h"
#include "cycle/sequenzen.h"
#include "store/dbservice.h"
#include "szenarioumgebung.h"

namespace {

using carsim::Endpoint;
using carsim::Fault;

struct Feindlich {
    const char* name;
    Fault fault;
};

// Trickling faster than the silence time-out: only a total deadline ends it.
const Feindlich faelle[] = {
    {"deep JSON", Fault::deepJson()},    {"huge body", Fault::huge()},
    {"trickle", Fault::trickle(50)},     {"endless body", Fault::endless()},
    {"redirect 307", Fault::redirect()}, {"redirect 302", Fault::redirect(302)},
};

class Feindselig : public CloudTest {
  protected:
    void SetUp() override {
        CloudTest::SetUp();
        cloud::setzeZeitlimit(1000);
    }
    int antworten200(Endpoint e) const {
        int n = 0;
        for (const auto& x : sim->journal().of(e)) {
            n += x.status == 200 ? 1 : 0;
        }
        return n;
    }
};

TEST_F(Feindselig, LoginFailsCleanlyAndNothingLeavesTheHost) {
    for (const Feindlich& f : faelle) {
        SCOPED_TRACE(f.name);
        sim->clearFaults();
        sim->inject(Endpoint::Login, f.fault);
        szenario::Stumm stumm;
        EXPECT_EQ(warte(DaciaBefehle().anmeldung()), "gigya1 Fehler");
    }
    for (const Feindlich& f : faelle) {
        SCOPED_TRACE(f.name);
        sim->clearFaults();
        sim->inject(Endpoint::Jwt, f.fault);
        szenario::Stumm stumm;
        EXPECT_EQ(warte(DaciaBefehle().anmeldung()), "gigya2 Fehler");
    }
    EXPECT_TRUE(sim->strangerJournal().all().empty()) << "a redirect was followed";
}

// At the transport: a total deadline from sending to the last byte, and a cap
// on the body; either ends the request as a transport failure.
TEST_F(Feindselig, DeadlineAndBodyCap) {
    // A byte every 5 ms never leaves the line silent for 300 ms.
    cloud::setzeZeitlimit(300);
    const QString adresse =
        DaciaBefehle().befehlsUrl(QStringLiteral("2"), QStringLiteral("battery-status"));
    for (const Fault& f : {Fault::trickle(5), Fault::endless(), Fault::huge()}) {
        sim->clearFaults();
        sim->inject(Endpoint::Battery, f);
        EXPECT_THROW(warte(cloud::get(adresse, DaciaBefehle().header())), TransportFehler)
            << int(f.kind);
    }
}

// A login that trickles costs one request deadline per cycle: the queries and
// commands after it go out with the session there is, without logging in
// again, and the next cycle tries once more.
TEST_F(Feindselig, ALoginThatTricklesIsTriedOncePerCycle) {
    cloud::setzeZeitlimit(300);
    sim->inject(Endpoint::Login, Fault::trickle(50));
    globals::ladeKlimaKonfig->klimaSofortStarten = true;  // a command in every cycle
    // A session from an earlier day, due for renewal.
    DaciaAnmeldedaten& d = *globals::daciaAnmeldedaten;
    d.id_token = QStringLiteral("von gestern");
    d.accountId = sim->settings().accountId;
    d.tokenTime = uhr().jetzt().addDays(-1);
    std::unique_ptr<Programmlauf> lauf;
    {
        szenario::Stumm stumm;
        szenario::speichere({"config", "daciaAnmeldedaten", "ladeKlimaKonfig"});
        lauf = szenario::starteProgramm(QStringLiteral("1.0.0"), dir.path());
    }
    for (int zyklus = 1; zyklus <= 2; ++zyklus) {
        sim->clearJournal();
        {
            szenario::Stumm stumm;
            EXPECT_GE(szenario::laufeBis(uhr(), *lauf, uhr().jetzt().addSecs(60)), 0);
        }
        EXPECT_EQ(sim->journal().count(Endpoint::Login), 1) << "cycle " << zyklus;
        EXPECT_GE(sim->journal().count(Endpoint::Battery), 1);
        EXPECT_GE(sim->journal().count(Endpoint::HvacCommand), 1);
    }
}

// All cloud work of one cycle shares one deadline: a request is cut at what is
// left of it, and once it has passed nothing more is sent. Outside a cycle
// only the request's own deadline holds.
TEST_F(Feindselig, OneDeadlineForTheWholeCycle) {
    cloud::setzeZeitlimit(5000);
    ASSERT_EQ(warte(DaciaBefehle().anmeldung()), "ok");
    sim->inject(Endpoint::Battery, Fault::slow(1500));
    const QString adresse =
        DaciaBefehle().befehlsUrl(QStringLiteral("2"), QStringLiteral("battery-status"));
    for (const int frist : {300, 0}) {
        SCOPED_TRACE(frist);
        cloud::setzeRundenfrist(frist);
        sim->clearJournal();
        const cloud::Runde runde;
        EXPECT_THROW(warte(cloud::get(adresse, DaciaBefehle().header())), TransportFehler);
        if (frist == 0) {
            EXPECT_EQ(sim->journal().count(Endpoint::Battery), 0);
        }
    }
    EXPECT_EQ(warte(cloud::get(adresse, DaciaBefehle().header())).status, 200);
}

// A hostile battery answer ends at most its own cycle; a minute later the
// program queries the car again and reads its answer.
TEST_F(Feindselig, CycleSurvivesAndTheNextOneWorks) {
    globals::config->zyklus = 0;  // a query in every cycle
    std::unique_ptr<Programmlauf> lauf;
    {
        szenario::Stumm stumm;
        szenario::speichere({"config", "daciaAnmeldedaten"});
        lauf = szenario::starteProgramm(QStringLiteral("1.0.0"), dir.path());
    }
    for (const Feindlich& f : faelle) {
        SCOPED_TRACE(f.name);
        sim->injectNext(Endpoint::Battery, 1, f.fault);
        sim->injectNext(Endpoint::Cockpit, 1, f.fault);
        const int vorher = antworten200(Endpoint::Battery);
        EXPECT_GE(szenario::laufeBis(uhr(), *lauf, uhr().jetzt().addSecs(60)), 0);
        EXPECT_GE(szenario::laufeBis(uhr(), *lauf, uhr().jetzt().addSecs(60)), 0);
        EXPECT_GT(antworten200(Endpoint::Battery), vorher) << "no working query after the fault";
    }
    EXPECT_TRUE(sim->strangerJournal().all().empty()) << "a redirect was followed";
    EXPECT_EQ(DBservice::lies<BatteryStatus>(sammlungen::BatteryStatusDB).batteryLevel,
              sim->car().report().batteryLevel);
}

}  // namespace
