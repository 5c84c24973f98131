// The program run as processes by the process suites: a documents folder and
// a runtime folder of the test's own, no display, the cloud simulator in this
// process, and the programs' output gathered.
#pragma once

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <functional>
#include <memory>
#include <vector>

#include "carsim.h"
#include "core/clock.h"
#include "records/daciaanmeldedaten.h"
#include "state/globals.h"
#include "store/dbservice.h"
#include "testumgebung.h"

namespace {

// One program hour in twelve real seconds: a minute is 200 ms, enough for a
// cycle's requests on a busy machine.
constexpr double zeitraffer = 300;

class Dienst : public KelvaroTest {
  protected:
    void SetUp() override {
        KelvaroTest::SetUp();
        dokumente = QDir(dir.path()).filePath(QStringLiteral("Documents"));
        ASSERT_TRUE(QDir().mkpath(dokumente));
        // Where a running program answers a second start: the test's own.
        laufzeit = QDir(dir.path()).filePath(QStringLiteral("laufzeit"));
        ASSERT_TRUE(QDir().mkpath(laufzeit));
        QFile::setPermissions(
            laufzeit, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        globals::appDocumentsPath = dokumente;
    }
    void TearDown() override {
        for (auto& p : prozesse) {
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished(5000);
            }
        }
        prozesse.clear();
        sim.reset();
        DBservice::schliessen();
        KelvaroTest::TearDown();
    }

    // Program time of this process and of the program under test: the same
    // time lapse from the same anchor, so the simulated car keeps pace.
    // `faktor`: slower for a test whose programs do more in each minute;
    // `start`: where program time stands now, the real time when not given.
    void zeitrafferStarten(double faktor = zeitraffer, QDateTime start = {}) {
        const QDateTime anker = QDateTime::currentDateTime();
        if (!start.isValid()) {
            start = anker;
        }
        setzeUhr(std::make_shared<ZeitrafferClock>(faktor, anker, start));
        zeitrafferText = QStringLiteral("%1,%2,%3")
                             .arg(faktor)
                             .arg(anker.toMSecsSinceEpoch())
                             .arg(start.toMSecsSinceEpoch());
    }

    void simulatorStarten() {
        sim = std::make_unique<carsim::CarSim>();
        ASSERT_TRUE(sim->start());
        DaciaAnmeldedaten& d = *globals::daciaAnmeldedaten;
        d.daciaName = sim->settings().loginId;
        d.daciaPasswort = sim->settings().password;
        d.vin = sim->settings().vin;
        DBservice::schreibe(sammlungen::DaciaAnmeldedatenDB, d);
    }

    // No display of any kind, and a home of its own: the documents directory
    // is $HOME/Documents.
    QProcessEnvironment umgebung() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY", "XDG_CONFIG_HOME",
                                 "XDG_DATA_HOME", "XDG_DOCUMENTS_DIR"}) {
            env.remove(QString::fromLatin1(name));
        }
        env.insert(QStringLiteral("HOME"), dir.path());
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), laufzeit);
        env.insert(QStringLiteral("KELVARO_PRUEFLING_CLOUD"),
                   sim ? sim->baseUrl() : QStringLiteral("http://127.0.0.1:1"));
        if (!zeitrafferText.isEmpty()) {
            env.insert(QStringLiteral("KELVARO_PRUEFLING_ZEITRAFFER"), zeitrafferText);
        }
        if (ohneCloud) {
            // The released program knows only the car maker's cloud; through
            // a proxy that nothing answers, its requests stay on this machine
            // and fail at once.
            for (const char* name : {"NO_PROXY", "no_proxy"}) {
                env.remove(QString::fromLatin1(name));
            }
            for (const char* name : {"http_proxy", "https_proxy", "all_proxy"}) {
                env.insert(QString::fromLatin1(name), QStringLiteral("http://127.0.0.1:1"));
            }
        }
        return env;
    }

    // `fenster`: the window, on the offscreen platform.
    QProcess& starte(const QString& programm, const QStringList& argumente, bool fenster = false) {
        DBservice::schliessen();  // what the test wrote is on disk
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment env = umgebung();
        if (fenster) {
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        }
        p->setProcessEnvironment(env);
        p->start(programm, argumente);
        EXPECT_TRUE(p->waitForStarted(10000)) << programm.toStdString();
        prozesse.push_back(std::move(p));
        return *prozesse.back();
    }

    // Runs this process's event loop (the simulator answers on it) until the
    // condition holds; false after `ms` real milliseconds.
    static bool warteBis(const std::function<bool()>& bedingung, int ms = 20000) {
        QElapsedTimer t;
        t.start();
        while (!bedingung()) {
            if (t.elapsed() > ms) {
                return false;
            }
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        return true;
    }

    static bool beendet(QProcess& p, int ms = 20000) {
        return warteBis([&p] { return p.state() == QProcess::NotRunning; }, ms);
    }

    // Runs a program to its end; its exit status.
    int laufe(const QString& programm, const QStringList& argumente) {
        QProcess& p = starte(programm, argumente);
        EXPECT_TRUE(beendet(p));
        aus = QString::fromUtf8(p.readAllStandardOutput());
        fehler = QString::fromUtf8(p.readAllStandardError());
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    }

    static QByteArray pruefsumme(const QString& pfad) {
        QFile f(pfad);
        return f.open(QIODevice::ReadOnly)
                   ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256)
                   : QByteArray();
    }

    QString dokumente;
    QString laufzeit;
    QString zeitrafferText;
    bool ohneCloud = false;  // the released program started by the test
    std::unique_ptr<carsim::CarSim> sim;
    std::vector<std::unique_ptr<QProcess>> prozesse;
    QString aus;
    QString fehler;
};

}  // namespace
