// The program as a process: the service without a window against the cloud
// simulator on a time-lapse clock, the end of service and window on a signal,
// the status lines, and the installed files.
#include <gtest/gtest.h>
#include <signal.h>

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <functional>
#include <memory>

#include "carsim.h"
#include "core/clock.h"
#include "records/batterystatus.h"
#include "records/config.h"
#include "records/daciaanmeldedaten.h"
#include "records/ladeklimakonfig.h"
#include "records/logging.h"
#include "state/globals.h"
#include "store/dbservice.h"
#include "testumgebung.h"

using carsim::Endpoint;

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
    void zeitrafferStarten() {
        const QDateTime anker = QDateTime::currentDateTime();
        setzeUhr(std::make_shared<ZeitrafferClock>(zeitraffer, anker, anker));
        zeitrafferText = QStringLiteral("%1,%2,%2").arg(zeitraffer).arg(anker.toMSecsSinceEpoch());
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
        env.insert(QStringLiteral("KELVARO_PRUEFLING_CLOUD"),
                   sim ? sim->baseUrl() : QStringLiteral("http://127.0.0.1:1"));
        if (!zeitrafferText.isEmpty()) {
            env.insert(QStringLiteral("KELVARO_PRUEFLING_ZEITRAFFER"), zeitrafferText);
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
    QString zeitrafferText;
    std::unique_ptr<carsim::CarSim> sim;
    std::vector<std::unique_ptr<QProcess>> prozesse;
    QString aus;
    QString fehler;
};

TEST_F(Dienst, TimeLapseAlarmsAndWaitsNeverEndEarly) {
    zeitrafferStarten();
    const QDateTime wann = jetzt().addSecs(90);
    QDateTime geweckt;
    ::uhr().weckeUm(wann, [&geweckt] { geweckt = jetzt(); });
    ASSERT_TRUE(warteBis([&geweckt] { return geweckt.isValid(); }, 5000));
    EXPECT_GE(geweckt, wann);

    const QDateTime vorher = jetzt();
    warte(::uhr().warte(60));
    EXPECT_GE(vorher.msecsTo(jetzt()), 60000);
}

// The service alone, with no display at all, for an hour of program time:
// it starts the charge and stops it at a limit the car passes on the way.
TEST_F(Dienst, HeadlessHourStopsTheChargeAtTheLimit) {
    zeitrafferStarten();
    simulatorStarten();
    auto& car = sim->car();
    car.settings().chargeRatePerMinute = 0.5;
    car.settings().commandDelaySeconds = 30;
    car.setLevel(50);
    car.plugIn();
    Config& c = *globals::config;
    c.ladebegrenzungB1 = 60;
    c.ladebegrenzung = 60;
    DBservice::schreibe(sammlungen::ConfigDB, c);

    QProcess& p =
        starte(QStringLiteral(KELVARO_PRUEFLING_OHNE_FENSTER), {QStringLiteral("--headless")});
    const QDateTime ende = jetzt().addSecs(3600);
    warteBis([&] { return jetzt() >= ende || p.state() == QProcess::NotRunning; }, 30000);
    ASSERT_EQ(p.state(), QProcess::Running) << p.readAllStandardError().toStdString();
    // The service holds no display or widget library.
    QFile karte(QStringLiteral("/proc/%1/maps").arg(p.processId()));
    ASSERT_TRUE(karte.open(QIODevice::ReadOnly));
    const QByteArray geladen = karte.readAll();
    EXPECT_FALSE(geladen.contains("libQt6Widgets")) << "Widgets";
    EXPECT_FALSE(geladen.contains("libQt6Gui")) << "Gui";
    ::kill(pid_t(p.processId()), SIGTERM);
    ASSERT_TRUE(beendet(p));
    fehler = QString::fromUtf8(p.readAllStandardError());
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0) << fehler.toStdString();

    const auto stand = car.report();
    EXPECT_FALSE(stand.charging);
    EXPECT_GE(stand.batteryLevel, 60);
    EXPECT_LE(stand.batteryLevel, 62);
    const auto befehle = sim->journal().of(Endpoint::ChargeCommand);
    ASSERT_GE(befehle.size(), 2u);
    EXPECT_TRUE(befehle.front().body.contains("\"resume\""));
    EXPECT_TRUE(befehle.back().body.contains("\"pause\""));
    EXPECT_TRUE(fehler.contains(QStringLiteral("charge limit reached, charging stopped: 6")))
        << fehler.toStdString();
    EXPECT_TRUE(fehler.contains(QStringLiteral("log "))) << "connection-log lines on stderr";
}

// A signal while the cycle waits for a slow answer, in either mode: the
// cycle goes on to its saves, then the program ends with status 0.
struct Endesignal {
    int nummer;
    bool fenster;  // the window, offscreen; else the service
};

class SignalImZyklus : public Dienst, public testing::WithParamInterface<Endesignal> {};

TEST_P(SignalImZyklus, KeepsTheCyclesSaves) {
    const Endesignal& f = GetParam();
    zeitrafferStarten();
    simulatorStarten();
    sim->car().setLevel(50);
    // The start's evaluation queries the battery first; the cycle's query is
    // the second, answered late, at a level the store has not seen.
    sim->inject(Endpoint::Battery, carsim::Fault::slow(1500), carsim::Calls::only(2));
    qint64 pid = 0;
    bool gesendet = false;
    sim->onRequest = [&](const carsim::JournalEntry& e) {
        if (e.endpoint == Endpoint::Battery && e.call == 1) {
            sim->car().setLevel(57);
        } else if (e.endpoint == Endpoint::Battery && e.call == 2) {
            ::kill(pid_t(pid), f.nummer);
            gesendet = true;
        }
    };

    QProcess& p = f.fenster ? starte(QStringLiteral(KELVARO_PRUEFLING), {}, true)
                            : starte(QStringLiteral(KELVARO_PRUEFLING_OHNE_FENSTER),
                                     {QStringLiteral("--headless")});
    pid = p.processId();
    ASSERT_TRUE(warteBis([&gesendet] { return gesendet; }));
    ASSERT_TRUE(beendet(p));
    fehler = QString::fromUtf8(p.readAllStandardError());
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0) << fehler.toStdString();
    EXPECT_TRUE(fehler.contains(QStringLiteral("ending after the running cycle")));
    EXPECT_EQ(sim->calls(Endpoint::Battery), 2) << "no cycle after the signal";

    EXPECT_EQ(DBservice::lies<BatteryStatus>(sammlungen::BatteryStatusDB).batteryLevel, 57);
    const QStringList log = DBservice::lies<Logging>(sammlungen::LoggingDB).verbindungen;
    ASSERT_FALSE(log.isEmpty());
    EXPECT_TRUE(log.filter(QStringLiteral("Batterie 57%")).size() == 1)
        << log.join('\n').toStdString();
}

std::string signalName(const testing::TestParamInfo<Endesignal>& i) {
    const std::string art = i.param.fenster ? "Fenster" : "Dienst";
    switch (i.param.nummer) {
        case SIGTERM:
            return art + "Term";
        case SIGINT:
            return art + "Int";
        default:
            return art + "Hup";
    }
}

INSTANTIATE_TEST_SUITE_P(BeideArten, SignalImZyklus,
                         testing::Values(Endesignal{SIGTERM, false}, Endesignal{SIGINT, false},
                                         Endesignal{SIGHUP, false}, Endesignal{SIGTERM, true},
                                         Endesignal{SIGINT, true}, Endesignal{SIGHUP, true}),
                         signalName);

// A prepared store, read by the released program: the same lines alone and
// beside a running service, which keeps a second one out.
TEST_F(Dienst, StatusPrintsTheRecordsAndNeedsNoLock) {
    BatteryStatus b = BatteryStatus::create();
    b.batteryLevel = 62;
    b.batteryAutonomy = 140;
    b.plugStatus = 1;
    b.chargingStatus = 1.0;
    DBservice::schreibe(sammlungen::BatteryStatusDB, b);
    LadeKlimaKonfig k = LadeKlimaKonfig::create();
    k.charging = true;
    k.ladeProgrammArt = LadeProgrammArt::Beenden_am;
    k.ladenDatumZeit = QDateTime(QDate(2026, 3, 11), QTime(7, 0));
    k.wiederholungLadeprogramm = true;
    k.letzteAbfrage = QDateTime(QDate(2026, 3, 10), QTime(11, 58, 20));
    k.letzterKontakt = QDateTime(QDate(2026, 3, 10), QTime(11, 57));
    DBservice::schreibe(sammlungen::LadeKlimaKonfigDB, k);
    Config c = Config::create();
    c.ladebegrenzung = 85;
    DBservice::schreibe(sammlungen::ConfigDB, c);
    DBservice::schliessen();
    const QString speicher = QDir(dokumente).filePath(QStringLiteral("kelvaro.sqlite"));
    const QByteArray vorher = pruefsumme(speicher);

    const QString erwartet = QStringLiteral(
        "battery: 62 %\n"
        "range: 140 km\n"
        "plug: plugged in\n"
        "charging: yes\n"
        "limit: 85 %\n"
        "programme: ready by 2026-03-11 07:00, daily\n"
        "last query: 2026-03-10 11:58\n"
        "last contact: 2026-03-10 11:57\n");
    EXPECT_EQ(laufe(QStringLiteral(KELVARO_PROGRAMM), {QStringLiteral("--status")}), 0)
        << fehler.toStdString();
    EXPECT_EQ(aus, erwartet);
    EXPECT_EQ(pruefsumme(speicher), vorher) << "the status lines never write the store";

    QProcess& dienst =
        starte(QStringLiteral(KELVARO_PRUEFLING_OHNE_FENSTER), {QStringLiteral("--headless")});
    QString dienstFehler;
    ASSERT_TRUE(warteBis([&] {
        dienstFehler += QString::fromUtf8(dienst.readAllStandardError());
        return dienstFehler.contains(QStringLiteral("running without a window"));
    })) << dienstFehler.toStdString();
    EXPECT_EQ(laufe(QStringLiteral(KELVARO_PROGRAMM), {QStringLiteral("--status")}), 0)
        << fehler.toStdString();
    EXPECT_TRUE(aus.startsWith(QStringLiteral("battery: 62 %\n"))) << aus.toStdString();
    EXPECT_TRUE(aus.contains(QStringLiteral("\nlimit: 85 %\n"))) << aus.toStdString();

    EXPECT_EQ(laufe(QStringLiteral(KELVARO_PROGRAMM), {QStringLiteral("--headless")}), 1);
    EXPECT_TRUE(fehler.contains(QStringLiteral("läuft bereits"))) << fehler.toStdString();

    ::kill(pid_t(dienst.processId()), SIGTERM);
    ASSERT_TRUE(beendet(dienst));
    EXPECT_EQ(dienst.exitCode(), 0);
}

TEST_F(Dienst, StatusWithoutAUsableStoreFailsAndLeavesItAlone) {
    struct Fall {
        const char* name;
        QByteArray inhalt;  // empty: no file
        const char* meldung;
    };
    const Fall faelle[] = {
        {"no store", {}, "no store at "},
        {"not a database", QByteArray(4096, 'x'), "cannot read the store "},
    };
    const QString speicher = QDir(dokumente).filePath(QStringLiteral("kelvaro.sqlite"));
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        QFile::remove(speicher);
        if (!f.inhalt.isEmpty()) {
            QFile datei(speicher);
            ASSERT_TRUE(datei.open(QIODevice::WriteOnly));
            datei.write(f.inhalt);
        }
        EXPECT_EQ(laufe(QStringLiteral(KELVARO_PROGRAMM), {QStringLiteral("--status")}), 2);
        EXPECT_TRUE(aus.isEmpty()) << aus.toStdString();
        EXPECT_TRUE(fehler.contains(QString::fromLatin1(f.meldung))) << fehler.toStdString();
        if (f.inhalt.isEmpty()) {
            EXPECT_FALSE(QFile::exists(speicher));
        } else {
            QFile datei(speicher);
            ASSERT_TRUE(datei.open(QIODevice::ReadOnly));
            EXPECT_EQ(datei.readAll(), f.inhalt);
        }
    }
}

// What "cmake --install" puts where, into a folder of the test's own.
TEST_F(Dienst, InstallPutsEveryFileInItsPlace) {
    if (QDir::isAbsolutePath(QStringLiteral(KELVARO_SYSCONFDIR))) {
        GTEST_SKIP() << "this build installs its autostart entry outside any prefix";
    }
    QTemporaryDir ziel;
    ASSERT_TRUE(ziel.isValid());
    QProcess cmake;
    cmake.start(QStringLiteral("cmake"),
                {QStringLiteral("--install"), QStringLiteral(KELVARO_BAUORDNER),
                 QStringLiteral("--prefix"), ziel.path()});
    ASSERT_TRUE(cmake.waitForFinished(60000));
    ASSERT_EQ(cmake.exitCode(), 0) << cmake.readAllStandardError().toStdString();

    const QDir d(ziel.path());
    const QString bin = d.filePath(QStringLiteral(KELVARO_BINDIR "/kelvaro"));
    const QString desktop =
        d.filePath(QStringLiteral(KELVARO_DATADIR "/applications/kelvaro.desktop"));
    const QString autostart =
        d.filePath(QStringLiteral(KELVARO_SYSCONFDIR "/xdg/autostart/kelvaro-autostart.desktop"));
    const QString unit = d.filePath(QStringLiteral("lib/systemd/user/kelvaro.service"));
    const QString schlank =
        d.filePath(QStringLiteral(KELVARO_LIBEXECDIR "/kelvaro/kelvaro-dienst"));
    EXPECT_TRUE(QFileInfo(bin).isExecutable());
    EXPECT_TRUE(QFileInfo(schlank).isExecutable());
    EXPECT_TRUE(QFile::exists(
        d.filePath(QStringLiteral(KELVARO_DATADIR "/icons/hicolor/scalable/apps/kelvaro.svg"))));

    for (const QString& eintrag : {desktop, autostart}) {
        QProcess pruefen;
        pruefen.setProcessChannelMode(QProcess::MergedChannels);
        pruefen.start(QStringLiteral("desktop-file-validate"), {eintrag});
        ASSERT_TRUE(pruefen.waitForFinished(30000)) << eintrag.toStdString();
        EXPECT_EQ(pruefen.exitCode(), 0) << eintrag.toStdString();
        EXPECT_EQ(pruefen.readAll(), QByteArray()) << eintrag.toStdString();
    }

    auto text = [](const QString& pfad) {
        QFile f(pfad);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    };
    const QString dienst = text(unit);
    EXPECT_TRUE(
        dienst.contains(QStringLiteral("\nExecStart=") + bin + QStringLiteral(" --headless\n")))
        << dienst.toStdString();
    EXPECT_TRUE(dienst.contains(QStringLiteral("\nRestart=on-failure\n")));
    EXPECT_TRUE(dienst.contains(QStringLiteral("\nWantedBy=default.target\n")));
    const QString start = text(autostart);
    EXPECT_TRUE(start.contains(QStringLiteral("\nHidden=true\n")));
    EXPECT_TRUE(start.contains(QStringLiteral("\nX-GNOME-Autostart-enabled=false\n")));
    EXPECT_TRUE(start.contains(QStringLiteral("\nExec=kelvaro\n")));

    // The installed program hands the service over to its lean part. With
    // cloud contact switched off it sends nothing anywhere.
    Config c = Config::create();
    c.daciaKontaktMode = DaciaKontaktMode::Aus;
    DBservice::schreibe(sammlungen::ConfigDB, c);
    QProcess& dienstProzess = starte(bin, {QStringLiteral("--headless")});
    QString dienstFehler;
    ASSERT_TRUE(warteBis([&] {
        dienstFehler += QString::fromUtf8(dienstProzess.readAllStandardError());
        return dienstFehler.contains(QStringLiteral("running without a window"));
    })) << dienstFehler.toStdString();
    EXPECT_EQ(
        QFileInfo(QStringLiteral("/proc/%1/exe").arg(dienstProzess.processId())).symLinkTarget(),
        QFileInfo(schlank).canonicalFilePath());
    ::kill(pid_t(dienstProzess.processId()), SIGTERM);
    ASSERT_TRUE(beendet(dienstProzess));
    EXPECT_EQ(dienstProzess.exitCode(), 0);
}

}  // namespace
