#pragma once

// Widget tests against the in-process cloud simulator: the real control
// operations, every cloud request routed to the simulator on loopback, the
// simulated car plugged in at 50 %.

#include <kelvaro_build.h>

#include <QDialog>
#include <QLabel>
#include <memory>

#include "carsim.h"
#include "cloud/cloudtransport.h"
#include "oberflaeche.h"
#include "szenarioumgebung.h"

class FensterMitAuto : public OberflaechenTest {
  protected:
    void SetUp() override {
        OberflaechenTest::SetUp();
        globals::setzeSteuerung(nullptr);
        sim = std::make_unique<carsim::CarSim>();
        ASSERT_TRUE(sim->start());
        cloud::setzeUmleitung(sim->baseUrl());
        cloud::setzeZeitlimit(2000);
        auto& car = sim->car();
        car.setLevel(50);
        car.setMileage(12000);
        car.plugIn();
        car.settings().chargeRatePerMinute = 0.5;
        car.settings().commandDelaySeconds = 30;
    }
    void TearDown() override {
        OberflaechenTest::TearDown();
        sim.reset();
        cloud::setzeUmleitung(QString::fromUtf8(kelvaro::build::cloudRoute));
        cloud::setzeZeitlimit(30000);
    }

    // The simulated account's login in the registry, as the credentials screen leaves it.
    void anmeldungDesAutos() {
        DaciaAnmeldedaten& d = *globals::daciaAnmeldedaten;
        d.daciaName = sim->settings().loginId;
        d.daciaPasswort = sim->settings().password;
        d.vin = sim->settings().vin;
    }

    // The charge commands the simulator took: time and whether it was a resume.
    std::vector<std::pair<QDateTime, bool>> ladebefehle() const {
        std::vector<std::pair<QDateTime, bool>> l;
        for (const auto& e : sim->journal().of(carsim::Endpoint::ChargeCommand)) {
            l.emplace_back(e.time, e.body.contains("\"resume\""));
        }
        return l;
    }

    static QDateTime um(int tag, int stunde, int minute = 0) {
        return QDateTime(start().date().addDays(tag), QTime(stunde, minute));
    }

    // Title and text of the open message dialog, empty when none is open.
    static std::pair<QString, QString> meldung() {
        QDialog* d = offenerDialog(QStringLiteral("alertDialog"));
        if (d == nullptr) {
            return {};
        }
        return {d->findChild<QLabel*>(QStringLiteral("titel"))->text(),
                d->findChild<QLabel*>(QStringLiteral("nachricht"))->text()};
    }
    static void meldungSchliessen() {
        if (QDialog* d = offenerDialog(QStringLiteral("alertDialog"))) {
            d->close();
        }
        hintergrundAbwarten();
    }

    std::unique_ptr<carsim::CarSim> sim;
};
