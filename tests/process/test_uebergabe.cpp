// One program per store, and the hand-over between its starts: the cloud
// login set up from a terminal (alone, and handed to a running window or
// service), a second window start, the window beside the service, and the
// service that waits for the window and takes over when it ends.
#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalSocket>
#include <QProcess>
#include <functional>
#include <iostream>
#include <memory>

#include "carsim.h"
#include "prozessumgebung.h"
#include "records/config.h"
#include "records/daciaanmeldedaten.h"
#include "records/logging.h"
#include "store/dbservice.h"

using carsim::Endpoint;

namespace {

const QString kPasswort = QStringLiteral("Ladekabel-2024");

// The four lines of the set-up: login name, password, VIN, country.
QByteArray eingabe(const QString& passwort, const QString& vin = {}) {
    return QStringLiteral("fahrer@example.invalid\n%1\n%2\nde\n")
        .arg(passwort, vin.isEmpty() ? QStringLiteral("UU1DBG00000000001") : vin)
        .toUtf8();
}

// The program under test, with the simulator's account known to the store
// under another name, so that a stored login shows it came from the set-up.
class Uebergabe : public Dienst {
  protected:
    void SetUp() override {
        Dienst::SetUp();
        sim = std::make_unique<carsim::CarSim>();
        ASSERT_TRUE(sim->start());
        ASSERT_EQ(sim->settings().password, kPasswort);
        Config c = Config::create();
        c.sprache = QStringLiteral("en");
        DBservice::schreibe(sammlungen::ConfigDB, c);
        DaciaAnmeldedaten d = DaciaAnmeldedaten::create();
        d.daciaName = QStringLiteral("alt@example.invalid");
        d.vin = QStringLiteral("VF1ALT00000000000");
        DBservice::schreibe(sammlungen::DaciaAnmeldedatenDB, d);
    }

    // What another user of the machine could see of a process: its command
    // line and its environment.
    static QByteArray sichtbar(qint64 pid) {
        QByteArray alles;
        for (const char* teil : {"cmdline", "environ"}) {
            QFile f(QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(teil)));
            if (f.open(QIODevice::ReadOnly)) {
                alles += f.readAll();
            }
        }
        return alles;
    }

    // "kelvaro --login" with `ein` on standard input, to its end; what every
    // process of the test showed meanwhile gathers in `gesehen`.
    int anmelden(const QByteArray& ein) {
        QProcess& p =
            starte(QStringLiteral(KELVARO_PRUEFLING_OHNE_FENSTER), {QStringLiteral("--login")});
        p.write(ein);
        p.closeWriteChannel();
        EXPECT_TRUE(warteBis(
            [&] {
                for (const auto& q : prozesse) {
                    if (q->state() == QProcess::Running) {
                        gesehen += sichtbar(q->processId());
                    }
                }
                return p.state() == QProcess::NotRunning;
            },
            60000));
        aus = QString::fromUtf8(p.readAllStandardOutput());
        fehler = QString::fromUtf8(p.readAllStandardError());
        gesehen += aus.toUtf8() + fehler.toUtf8();
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    }

    // Runs until its standard error holds `text`; all it said gathers in `gesagt`.
    bool sagt(QProcess& p, QString& gesagt, const QString& text, int ms = 30000) {
        return warteBis(
            [&] {
                gesagt += QString::fromUtf8(p.readAllStandardError());
                return gesagt.contains(text);
            },
            ms);
    }

    // Until the program holding the store answers a second start: its
    // socket in the runtime folder takes a connection.
    bool antwortBereit() {
        return warteBis([this] {
            for (const QString& name :
                 QDir(laufzeit).entryList({QStringLiteral("kelvaro-*")}, QDir::System)) {
                QLocalSocket s;
                s.connectToServer(QDir(laufzeit).filePath(name));
                if (s.waitForConnected(100)) {
                    return true;
                }
            }
            return false;
        });
    }

    static DaciaAnmeldedaten gespeichert() {
        DBservice::schliessen();
        return DBservice::lies<DaciaAnmeldedaten>(sammlungen::DaciaAnmeldedatenDB);
    }
    static QString gespeicherterLog() {
        return DBservice::lies<Logging>(sammlungen::LoggingDB).verbindungen.join(u'\n');
    }

    void passwortNirgends() {
        EXPECT_FALSE(gesehen.contains(kPasswort.toUtf8())) << "on an output or the process list";
        EXPECT_FALSE(gespeicherterLog().contains(kPasswort)) << "in the connection log";
    }

    QByteArray gesehen;
};

struct Fall {
    const char* name;
    QByteArray ein;
    bool cloudDa;
    bool kontaktAus;  // the contact mode lets no request out
    int status;
    const char* aus;     // all of standard output
    const char* fehler;  // a piece of standard error
};

class AnmeldungAllein : public Uebergabe, public ::testing::WithParamInterface<Fall> {};

// Nothing else runs: the set-up tests the login itself and stores it only
// when it goes through.
TEST_P(AnmeldungAllein, SagtWasDieMaskeSagt) {
    const Fall& f = GetParam();
    if (!f.cloudDa) {
        sim.reset();
    }
    if (f.kontaktAus) {
        Config c = DBservice::lies<Config>(sammlungen::ConfigDB);
        c.daciaKontaktMode = DaciaKontaktMode::Aus;
        DBservice::schreibe(sammlungen::ConfigDB, c);
    }
    const DaciaAnmeldedaten vorher = gespeichert();
    EXPECT_EQ(anmelden(f.ein), f.status) << fehler.toStdString();
    EXPECT_EQ(aus.toStdString(), f.aus);
    EXPECT_TRUE(fehler.contains(QString::fromUtf8(f.fehler))) << fehler.toStdString();
    const DaciaAnmeldedaten d = gespeichert();
    if (f.status == 0) {
        EXPECT_EQ(d.daciaName, "fahrer@example.invalid");
        EXPECT_EQ(d.daciaPasswort, kPasswort);
        EXPECT_EQ(d.vin, "UU1DBG00000000001");
        EXPECT_EQ(d.country, "DE");
        EXPECT_EQ(d.accountId, sim->settings().accountId);
        EXPECT_FALSE(d.id_token.isEmpty());
    } else {
        EXPECT_EQ(d.daciaName, vorher.daciaName) << "nothing of a failed login is stored";
        EXPECT_EQ(d.vin, vorher.vin);
        EXPECT_EQ(d.daciaPasswort, vorher.daciaPasswort);
    }
    passwortNirgends();
}

INSTANTIATE_TEST_SUITE_P(
    Faelle, AnmeldungAllein,
    ::testing::Values(
        Fall{"Erfolg", eingabe(kPasswort), true, false, 0,
             "Dacia Login: Everything OK\nLogin data saved.\n", ""},
        Fall{"FalschesPasswort", eingabe(QStringLiteral("Falsch-99")), true, false, 1, "",
             "Login Issues: gigya1 Login Error\nLogin data not saved.\n"},
        Fall{"CloudUnerreichbar", eingabe(kPasswort), false, false, 1, "",
             "Login Issues: gigya1 Login Error\nLogin data not saved.\n"},
        Fall{"KontaktAus", eingabe(kPasswort), true, true, 1, "",
             "Login Issues: Not sent: cloud contact is off.\nLogin data not saved.\n"},
        Fall{"VinUngueltig", eingabe(kPasswort, QStringLiteral("VF1-ABC")), true, false, 2, "",
             "A VIN has at most 17 letters and digits.\n"},
        Fall{"EingabeEndetFrueh", QByteArray("fahrer@example.invalid\nLadekabel-2024\n"), true,
             false, 2, "", "the input ended before all four entries"}),
    [](const auto& info) { return std::string(info.param.name); });

// Beside a running window or service the set-up writes nothing itself: the
// running program tests the login and stores it.
class AnmeldungDaneben : public Uebergabe, public ::testing::WithParamInterface<bool> {};

TEST_P(AnmeldungDaneben, DasLaufendeProgrammPrueftUndSpeichert) {
    const bool fenster = GetParam();
    QProcess& laufend = fenster ? starte(QStringLiteral(KELVARO_PRUEFLING), {}, true)
                                : starte(QStringLiteral(KELVARO_PRUEFLING_OHNE_FENSTER),
                                         {QStringLiteral("--headless")});
    QString gesagt;
    ASSERT_TRUE(antwortBereit());
    const int logins = sim->journal().count(Endpoint::Login);

    EXPECT_EQ(anmelden(eingabe(QStringLiteral("Falsch-99"))), 1);
    EXPECT_TRUE(fehler.contains(QStringLiteral("Login Issues: gigya1 Login Error")))
        << fehler.toStdString();
    EXPECT_EQ(anmelden(eingabe(kPasswort)), 0) << fehler.toStdString();
    EXPECT_EQ(aus, QStringLiteral("Dacia Login: Everything OK\nLogin data saved.\n"));
    EXPECT_GE(sim->journal().count(Endpoint::Login), logins + 2) << "the running program's logins";
    ASSERT_TRUE(sagt(laufend, gesagt, QStringLiteral("login from a terminal: ok, saved")))
        << gesagt.toStdString();

    ::kill(pid_t(laufend.processId()), SIGTERM);
    ASSERT_TRUE(beendet(laufend));
    gesagt += QString::fromUtf8(laufend.readAllStandardError());
    gesehen += gesagt.toUtf8() + laufend.readAllStandardOutput();
    EXPECT_EQ(laufend.exitCode(), 0) << gesagt.toStdString();
    const DaciaAnmeldedaten d = gespeichert();
    EXPECT_EQ(d.daciaName, "fahrer@example.invalid");
    EXPECT_EQ(d.daciaPasswort, kPasswort);
    EXPECT_EQ(d.accountId, sim->settings().accountId);
    passwortNirgends();
}

INSTANTIATE_TEST_SUITE_P(Arten, AnmeldungDaneben, ::testing::Values(true, false),
                         [](const auto& info) {
                             return std::string(info.param ? "Fenster" : "Dienst");
                         });

// On a terminal the password is asked for without being shown, and the
// terminal gets its echo back.
TEST_F(Uebergabe, AmTerminalBleibtDasPasswortUnsichtbar) {
    int herr = -1;
    int knecht = -1;
    ASSERT_EQ(::openpty(&herr, &knecht, nullptr, nullptr, nullptr), 0);
    DBservice::schliessen();
    QProcess p;
    p.setProcessEnvironment(umgebung());
    p.setChildProcessModifier([knecht] {
        ::setsid();
        ::ioctl(knecht, TIOCSCTTY, 0);
        ::dup2(knecht, 0);
        ::dup2(knecht, 1);
        ::dup2(knecht, 2);
    });
    p.start(QStringLiteral(KELVARO_PRUEFLING_OHNE_FENSTER), {QStringLiteral("--login")});
    ASSERT_TRUE(p.waitForStarted(10000));
    ::close(knecht);
    QByteArray terminal;
    const auto lies = [&] {
        char puffer[4096];
        for (;;) {
            fd_set f;
            FD_ZERO(&f);
            FD_SET(herr, &f);
            timeval sofort{0, 0};
            if (::select(herr + 1, &f, nullptr, nullptr, &sofort) <= 0) {
                return;
            }
            const ssize_t n = ::read(herr, puffer, sizeof puffer);
            if (n <= 0) {
                return;
            }
            terminal.append(puffer, n);
        }
    };
    const auto antworte = [&](const char* frage, const QByteArray& antwort) {
        EXPECT_TRUE(warteBis([&] {
            lies();
            return terminal.contains(frage);
        })) << terminal.toStdString();
        terminal += "|";  // the next question comes after this one
        ASSERT_EQ(::write(herr, antwort.constData(), size_t(antwort.size())), antwort.size());
    };
    // The stored login is offered; Enter keeps it.
    antworte("Login Name [alt@example.invalid]: ", "fahrer@example.invalid\n");
    antworte("Password: ", kPasswort.toUtf8() + "\n");
    antworte("VIN [VF1ALT00000000000]: ", "UU1DBG00000000001\n");
    antworte("Country (AT, DE, SE, GB, IT) [DE]: ", "\n");
    EXPECT_TRUE(warteBis([&] {
        lies();
        return p.state() == QProcess::NotRunning;
    }));
    lies();
    ::close(herr);
    EXPECT_EQ(p.exitCode(), 0) << terminal.toStdString();
    EXPECT_TRUE(terminal.contains("Dacia Login: Everything OK")) << terminal.toStdString();
    EXPECT_TRUE(terminal.contains("fahrer@example.invalid")) << "the name is echoed";
    EXPECT_FALSE(terminal.contains(kPasswort.toUtf8())) << terminal.toStdString();
    EXPECT_EQ(gespeichert().country, "DE");
}

// A second window start shows the first window and ends with status 0; a
// window started beside the service says so in the settings' language.
TEST_F(Uebergabe, ZweiterFensterstart) {
    QProcess& erstes = starte(QStringLiteral(KELVARO_PRUEFLING), {}, true);
    ASSERT_TRUE(antwortBereit());
    QProcess& zweites = starte(QStringLiteral(KELVARO_PRUEFLING), {}, true);
    ASSERT_TRUE(beendet(zweites));
    EXPECT_EQ(zweites.exitCode(), 0) << zweites.readAllStandardError().toStdString();
    QString gesagt;
    EXPECT_TRUE(sagt(erstes, gesagt, QStringLiteral("started again; showing the window")));
    EXPECT_EQ(erstes.state(), QProcess::Running);
    ::kill(pid_t(erstes.processId()), SIGTERM);
    ASSERT_TRUE(beendet(erstes));
    EXPECT_EQ(erstes.exitCode(), 0);

    Config c = Config::create();
    c.sprache = QStringLiteral("fr");
    DBservice::schreibe(sammlungen::ConfigDB, c);
    QProcess& dienst =
        starte(QStringLiteral(KELVARO_PRUEFLING_OHNE_FENSTER), {QStringLiteral("--headless")});
    QString vomDienst;
    ASSERT_TRUE(sagt(dienst, vomDienst, QStringLiteral("running without a window")));
    ASSERT_TRUE(antwortBereit());
    QProcess& daneben = starte(QStringLiteral(KELVARO_PRUEFLING), {}, true);
    ASSERT_TRUE(beendet(daneben));
    const QString text = QString::fromUtf8(daneben.readAllStandardError());
    EXPECT_EQ(daneben.exitCode(), 1);
    EXPECT_TRUE(text.contains(QStringLiteral("Kelvaro fonctionne déjà comme service")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("systemctl --user stop kelvaro")));
}

// The service started while the window runs does not fail (under systemd a
// failure would restart it again and again): it says that it waits, and
// takes over as soon as the window has ended. A signal while it waits ends
// it with status 0.
TEST_F(Uebergabe, DienstWartetAufDasFensterUndUebernimmt) {
    QProcess& fenster = starte(QStringLiteral(KELVARO_PRUEFLING), {}, true);
    ASSERT_TRUE(antwortBereit());
    QProcess& dienst =
        starte(QStringLiteral(KELVARO_PRUEFLING_OHNE_FENSTER), {QStringLiteral("--headless")});
    QString gesagt;
    ASSERT_TRUE(sagt(dienst, gesagt, QStringLiteral("the Kelvaro window runs on ")))
        << gesagt.toStdString();
    EXPECT_TRUE(gesagt.contains(QStringLiteral("waiting until it ends")));
    // A while longer: it neither ends nor starts beside the window.
    warteBis([] { return false; }, 3000);
    gesagt += QString::fromUtf8(dienst.readAllStandardError());
    EXPECT_EQ(dienst.state(), QProcess::Running);
    EXPECT_FALSE(gesagt.contains(QStringLiteral("running without a window")));

    ::kill(pid_t(fenster.processId()), SIGTERM);
    ASSERT_TRUE(beendet(fenster));
    QElapsedTimer seitDemEnde;
    seitDemEnde.start();
    ASSERT_TRUE(sagt(dienst, gesagt, QStringLiteral("running without a window")))
        << gesagt.toStdString();
    const qint64 uebernahme = seitDemEnde.elapsed();
    std::cout << "[ figure ] the service took over " << uebernahme
              << " ms after the window ended\n";
    RecordProperty("uebernahme_ms", int(uebernahme));
    EXPECT_LT(uebernahme, 10000) << "a generous bound; the figure is reported above";
    ::kill(pid_t(dienst.processId()), SIGTERM);
    ASSERT_TRUE(beendet(dienst));
    EXPECT_EQ(dienst.exitCode(), 0);

    // Ended while it waits: status 0, nothing for systemd to restart.
    QProcess& fenster2 = starte(QStringLiteral(KELVARO_PRUEFLING), {}, true);
    ASSERT_TRUE(antwortBereit());
    QProcess& wartend =
        starte(QStringLiteral(KELVARO_PRUEFLING_OHNE_FENSTER), {QStringLiteral("--headless")});
    QString gesagt2;
    ASSERT_TRUE(sagt(wartend, gesagt2, QStringLiteral("waiting until it ends")));
    ::kill(pid_t(wartend.processId()), SIGTERM);
    ASSERT_TRUE(beendet(wartend));
    EXPECT_EQ(wartend.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(wartend.exitCode(), 0);
    EXPECT_EQ(fenster2.state(), QProcess::Running);
}

}  // namespace
