#pragma once

#include <kelvaro_build.h>

#include "carsim.h"
#include "cloud/cloudtransport.h"
#include "store/dbservice.h"
#include "testumgebung.h"

// A test against the cloud simulator on loopback: the client's requests are
// routed to it, the registry holds the simulated account's login.
class CloudTest : public KelvaroTest {
  protected:
    void SetUp() override {
        KelvaroTest::SetUp();
        sim = std::make_unique<carsim::CarSim>();
        ASSERT_TRUE(sim->start());
        cloud::setzeUmleitung(sim->baseUrl());
        cloud::setzeZeitlimit(2000);
        DaciaAnmeldedaten& d = *globals::daciaAnmeldedaten;
        d.daciaName = sim->settings().loginId;
        d.daciaPasswort = sim->settings().password;
        d.vin = sim->settings().vin;
        auto& car = sim->car();
        car.setLevel(50);
        car.setMileage(12000);
        car.plugIn();
    }
    void TearDown() override {
        sim.reset();
        cloud::setzeUmleitung(QString::fromUtf8(kelvaro::build::cloudRoute));
        cloud::setzeZeitlimit(30000);
        KelvaroTest::TearDown();
    }

    QStringList log() const { return globals::logging->verbindungen; }
    // The log's entries without their time stamps, oldest first, start marker left out.
    QStringList eintraege() const {
        QStringList texte;
        for (const QString& z : globals::logging->verbindungen) {
            if (!z.endsWith(QLatin1String(" Log beginnt"))) {
                texte.prepend(z.mid(12));
            }
        }
        return texte;
    }
    std::vector<carsim::Endpoint> folge() const { return sim->journal().sequence(); }

    std::unique_ptr<carsim::CarSim> sim;
};
