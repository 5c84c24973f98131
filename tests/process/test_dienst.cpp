// The program as a process: the service without a window against the cloud
// simulator on a time-lapse clock, the end of service and window on a signal,
// the status lines, and the installed files.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <functional>
#include <memory>

#include "carsim.h"
#include "core/clock.h"
#include "fremd.h"
#include "prozessumgebung.h"
#include "records/batterystatus.h"
#include "records/config.h"
#include "records/daciaanmeldedaten.h"
#include "records/ladeklimakonfig.h"
#include "records/logging.h"
#include "records/statistik.h"
#include "state/globals.h"
#include "store/dbservice.h"
#include "testumgebung.h"

using carsim::Endpoint;

namespace {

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
    b.timestamp = QDateTime(QDate(2026, 3, 10), QTime(11, 57));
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
    // Qt's own options beside a mode are Qt's; the mode runs as without them.
    EXPECT_EQ(laufe(QStringLiteral(KELVARO_PROGRAMM),
                    {QStringLiteral("-platform"), QStringLiteral("offscreen"),
                     QStringLiteral("--status"), QStringLiteral("-style=fusion")}),
              0)
        << fehler.toStdString();
    EXPECT_EQ(aus, erwartet);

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

    // A second service never runs beside the first: it waits for it, and a
    // signal while it waits ends it with status 0.
    QProcess& zweiter = starte(QStringLiteral(KELVARO_PROGRAMM), {QStringLiteral("--headless")});
    QString zweiterFehler;
    ASSERT_TRUE(warteBis([&] {
        zweiterFehler += QString::fromUtf8(zweiter.readAllStandardError());
        return zweiterFehler.contains(QStringLiteral("another Kelvaro service runs on ")) &&
               zweiterFehler.contains(QStringLiteral("waiting until it ends"));
    })) << zweiterFehler.toStdString();
    ::kill(pid_t(zweiter.processId()), SIGTERM);
    ASSERT_TRUE(beendet(zweiter));
    zweiterFehler += QString::fromUtf8(zweiter.readAllStandardError());
    EXPECT_EQ(zweiter.exitCode(), 0) << zweiterFehler.toStdString();
    EXPECT_FALSE(zweiterFehler.contains(QStringLiteral("running without a window")));

    ::kill(pid_t(dienst.processId()), SIGTERM);
    ASSERT_TRUE(beendet(dienst));
    EXPECT_EQ(dienst.exitCode(), 0);
}

// The released program hands the modes without a window to the lean one in
// the same process (same pid). Each mode, many times over: the driver's
// counters file of the first program must not be left for the second to trip
// over (a warning on the terminal) nor outlive both in /dev/shm. Only the file
// named after the run's own pid counts, as other tests' programs come and go
// in /dev/shm meanwhile; a run whose pid a stale file already held tells
// nothing and is repeated.
TEST_F(Dienst, HandOverLeavesNoDriverCountersBehind) {
    struct Modus {
        const char* argument;
        bool bisZumSignal;  // the service: runs until SIGTERM once it is up
    };
    const Modus modi[] = {
        {"--status", false}, {"--headless", true}, {"--help", false}, {"--version", false}};
    constexpr int laeufe = 20;
    const auto zaehlerdateien = [] {
        return QDir(QStringLiteral("/dev/shm"))
            .entryList({QStringLiteral("mongoc-*")}, QDir::Files | QDir::System);
    };
    ohneCloud = true;
    // A store to report on, so that the status lines end with status 0.
    DBservice::schreibe(sammlungen::ConfigDB, Config::create());
    for (const Modus& m : modi) {
        SCOPED_TRACE(m.argument);
        int gezaehlt = 0;
        for (int versuch = 0; gezaehlt < laeufe && versuch < 2 * laeufe; ++versuch) {
            const QStringList vorher = zaehlerdateien();
            QProcess& p =
                starte(QStringLiteral(KELVARO_PROGRAMM), {QString::fromLatin1(m.argument)});
            const QString datei = QStringLiteral("mongoc-%1").arg(p.processId());
            QString ausgabe;
            const auto lies = [&p, &ausgabe] {
                ausgabe += QString::fromUtf8(p.readAllStandardOutput());
                ausgabe += QString::fromUtf8(p.readAllStandardError());
            };
            if (m.bisZumSignal) {
                ASSERT_TRUE(warteBis([&] {
                    lies();
                    return ausgabe.contains(QStringLiteral("running without a window"));
                })) << ausgabe.toStdString();
                ::kill(pid_t(p.processId()), SIGTERM);
            }
            ASSERT_TRUE(beendet(p)) << ausgabe.toStdString();
            lies();
            if (vorher.contains(datei)) {
                continue;
            }
            ++gezaehlt;
            EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
            EXPECT_EQ(p.exitCode(), 0) << ausgabe.toStdString();
            EXPECT_FALSE(ausgabe.contains(QStringLiteral("mongoc"))) << ausgabe.toStdString();
            EXPECT_FALSE(zaehlerdateien().contains(datei)) << "/dev/shm/" << datei.toStdString();
        }
        EXPECT_EQ(gezaehlt, laeufe) << "too many pids taken by stale counters files";
    }
}

// Text from outside the program reaches its connection log (here a country
// read from the store, in the log's line on a login it refuses) and from there
// the journal or the terminal: as text, never as control characters.
TEST_F(Dienst, SteuerzeichenErreichenDasTerminalMaskiert) {
    DaciaAnmeldedaten d = DaciaAnmeldedaten::create();
    d.country = QStringLiteral("\x1b]0;fremd\x07\x1b[2J<b>x</b> \u202egnirts\r\nB");
    DBservice::schreibe(sammlungen::DaciaAnmeldedatenDB, d);
    QProcess& p =
        starte(QStringLiteral(KELVARO_PRUEFLING_OHNE_FENSTER), {QStringLiteral("--headless")});
    QByteArray fehlerBytes;
    const QByteArray maskiert =
        R"(Land \x1b]0;fremd\x07\x1b[2J<b>x</b> \u{202e}gnirts\r\nB wird nicht)";
    EXPECT_TRUE(warteBis([&] {
        fehlerBytes += p.readAllStandardError();
        return fehlerBytes.contains("log ") && fehlerBytes.contains(maskiert);
    })) << fehlerBytes.toStdString();
    ::kill(pid_t(p.processId()), SIGTERM);
    ASSERT_TRUE(beendet(p));
    fehlerBytes += p.readAllStandardError();
    const QByteArray alles = fehlerBytes + p.readAllStandardOutput();
    for (const char c : alles) {
        const auto b = static_cast<unsigned char>(c);
        ASSERT_TRUE(b == '\n' || (b >= 0x20 && b != 0x7f)) << "raw byte " << int(b);
    }
    EXPECT_FALSE(alles.contains("\u202e")) << "a reordering mark, raw";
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

// A store with some records missing, at another id, or unreadable: what no
// readable record tells is "unknown", never a default; with none at all the
// status fails.
TEST_F(Dienst, StatusSaysUnknownForWhatNoRecordTells) {
    const QString speicher = QDir(dokumente).filePath(QStringLiteral("kelvaro.sqlite"));
    const auto text = [](const Sammlung& s, int id, const std::string& t) {
        sqlite3* db = DBservice::openDB();
        sqlite3_exec(db, ("DELETE FROM " + std::string(s.name)).c_str(), nullptr, nullptr, nullptr);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, ("INSERT INTO " + std::string(s.name) + " VALUES (?, ?)").c_str(),
                           -1, &st, nullptr);
        sqlite3_bind_int(st, 1, id);
        sqlite3_bind_text(st, 2, t.c_str(), -1, SQLITE_TRANSIENT);
        EXPECT_EQ(sqlite3_step(st), SQLITE_DONE);
        sqlite3_finalize(st);
    };
    Config c = Config::create();
    c.ladebegrenzung = 85;
    BatteryStatus b = BatteryStatus::create();
    b.batteryLevel = 62;
    b.timestamp = QDateTime(QDate(2026, 3, 10), QTime(11, 57));
    // The record as a first start leaves it: no report of the car yet.
    BatteryStatus vorgabe = BatteryStatus::create();
    vorgabe.batteryLevel = 62;
    struct Fall {
        const char* name;
        std::function<void()> machen;
        int status;
        const char* aus;
    };
    const QString unbekannt = QStringLiteral(
        "charging: unknown\n"
        "limit: 85 %\n"
        "programme: unknown\n"
        "last query: unknown\n"
        "last contact: unknown\n");
    const Fall faelle[] = {
        {"only the settings", [&] { text(sammlungen::ConfigDB, 1, c.toJson().dump()); }, 0,
         "battery: unknown\nrange: unknown\nplug: unknown\n"},
        {"battery at id 0, which the program never writes",
         [&] {
             text(sammlungen::ConfigDB, 1, c.toJson().dump());
             text(sammlungen::BatteryStatusDB, 0, b.toJson().dump());
         },
         0, "battery: unknown\nrange: unknown\nplug: unknown\n"},
        {"a battery record that no report of the car has filled",
         [&] {
             text(sammlungen::ConfigDB, 1, c.toJson().dump());
             text(sammlungen::BatteryStatusDB, 1, vorgabe.toJson().dump());
         },
         0, "battery: unknown\nrange: unknown\nplug: unknown\n"},
        {"charge settings that do not read",
         [&] {
             text(sammlungen::ConfigDB, 1, c.toJson().dump());
             text(sammlungen::LadeKlimaKonfigDB, 1, R"({"id":1,"charging":"ja"})");
         },
         0, "battery: unknown\nrange: unknown\nplug: unknown\n"},
        {"no records at all", [] { DBservice::openDB(); }, 2, ""},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        DBservice::schliessen();
        QFile::remove(speicher);
        f.machen();
        EXPECT_EQ(laufe(QStringLiteral(KELVARO_PROGRAMM), {QStringLiteral("--status")}), f.status)
            << fehler.toStdString();
        if (f.status == 0) {
            EXPECT_EQ(aus, QString::fromUtf8(f.aus) + unbekannt);
        } else {
            EXPECT_TRUE(aus.isEmpty()) << aus.toStdString();
            EXPECT_TRUE(fehler.contains(QStringLiteral("holds no readable records")))
                << fehler.toStdString();
        }
    }
}

// "--status --json": the same facts for scripts, as one object with fixed
// keys; what no record tells is null, and the exit statuses are those of the
// lines.
TEST_F(Dienst, StatusAsJsonTellsTheSameFactsAsTheLines) {
    const QString speicher = QDir(dokumente).filePath(QStringLiteral("kelvaro.sqlite"));
    struct Fall {
        const char* name;
        std::function<void()> machen;
        int status;
        const char* json;
    };
    const Fall faelle[] = {
        {"every record",
         [] {
             BatteryStatus b = BatteryStatus::create();
             b.batteryLevel = 62;
             b.batteryAutonomy = 140;
             b.plugStatus = 1;
             b.timestamp = QDateTime(QDate(2026, 3, 10), QTime(11, 57));
             DBservice::schreibe(sammlungen::BatteryStatusDB, b);
             LadeKlimaKonfig k = LadeKlimaKonfig::create();
             k.charging = true;
             k.ladeProgrammArt = LadeProgrammArt::Beenden_am;
             k.ladenDatumZeit = QDateTime(QDate(2026, 3, 11), QTime(7, 0));
             k.letzteAbfrage = QDateTime(QDate(2026, 3, 10), QTime(11, 58, 20));
             k.letzterKontakt = QDateTime(QDate(2026, 3, 10), QTime(11, 57));
             DBservice::schreibe(sammlungen::LadeKlimaKonfigDB, k);
             Config c = Config::create();
             c.ladebegrenzung = 85;
             DBservice::schreibe(sammlungen::ConfigDB, c);
         },
         0,
         R"({"battery": 62, "range": 140, "plug": "plugged in", "charging": true, )"
         R"("limit": 85, "programme": "ready by 2026-03-11 07:00", )"
         R"("last_query": "2026-03-10 11:58", "last_contact": "2026-03-10 11:57"})"
         "\n"},
        {"only the settings",
         [] {
             Config c = Config::create();
             c.ladebegrenzung = 80;
             DBservice::schreibe(sammlungen::ConfigDB, c);
         },
         0,
         R"({"battery": null, "range": null, "plug": null, "charging": null, )"
         R"("limit": 80, "programme": null, "last_query": null, "last_contact": null})"
         "\n"},
        {"no records at all", [] { DBservice::openDB(); }, 2, ""},
        {"no store", [] {}, 2, ""},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        DBservice::schliessen();
        QFile::remove(speicher);
        f.machen();
        EXPECT_EQ(laufe(QStringLiteral(KELVARO_PROGRAMM),
                        {QStringLiteral("--status"), QStringLiteral("--json")}),
                  f.status)
            << fehler.toStdString();
        EXPECT_EQ(aus.toStdString(), f.json);
        if (f.status == 0) {
            QJsonParseError fehlerBeimLesen{};
            QJsonDocument::fromJson(aus.toUtf8(), &fehlerBeimLesen);
            EXPECT_EQ(fehlerBeimLesen.error, QJsonParseError::NoError) << aus.toStdString();
        } else {
            EXPECT_FALSE(fehler.isEmpty());
        }
    }
    EXPECT_EQ(laufe(QStringLiteral(KELVARO_PROGRAMM), {QStringLiteral("--json")}), 2);
}

// A mistyped option, in every program and mode: the usage on standard error
// and status 2, never an abort because no display is there (or a window
// because one is).
TEST_F(Dienst, UnknownOptionsEndWithTheUsage) {
    struct Programm {
        const char* name;
        const char* pfad;
        bool anzeige;  // the offscreen platform, as if a display were there
    };
    const Programm programme[] = {
        {"kelvaro", KELVARO_PROGRAMM, false},
        {"kelvaro with a display", KELVARO_PROGRAMM, true},
        {"the window program in-process", KELVARO_PRUEFLING, false},
        {"the window program in-process with a display", KELVARO_PRUEFLING, true},
        {"kelvaro-dienst", KELVARO_PRUEFLING_OHNE_FENSTER, false},
    };
    // Qt's own options go on to Qt; the message names only the others.
    struct Optionen {
        QStringList argumente;
        const char* meldung;  // the first line of standard error
    };
    const Optionen optionen[] = {
        {{QStringLiteral("--frobnicate")}, "Unknown option 'frobnicate'."},
        {{QStringLiteral("-x")}, "Unknown option 'x'."},
        {{QStringLiteral("--statsu")}, "Unknown option 'statsu'."},
        {{QStringLiteral("--headless"), QStringLiteral("--verbose")}, "Unknown option 'verbose'."},
        {{QStringLiteral("-style"), QStringLiteral("fusion"), QStringLiteral("--bogus")},
         "Unknown option 'bogus'."},
        {{QStringLiteral("-platform"), QStringLiteral("offscreen"), QStringLiteral("--bogus")},
         "Unknown option 'bogus'."},
        {{QStringLiteral("--platform=offscreen"), QStringLiteral("-reverse"),
          QStringLiteral("-display"), QStringLiteral(":0"), QStringLiteral("--bogus"),
          QStringLiteral("-q")},
         "Unknown options: bogus, q."},
    };
    for (const Programm& programm : programme) {
        for (const auto& [argumente, meldung] : optionen) {
            SCOPED_TRACE(std::string(programm.name) + " " + argumente.join(' ').toStdString());
            QProcess& p = starte(QString::fromUtf8(programm.pfad), argumente, programm.anzeige);
            ASSERT_TRUE(beendet(p));
            const QString f = QString::fromUtf8(p.readAllStandardError());
            EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << f.toStdString();
            EXPECT_EQ(p.exitCode(), 2) << f.toStdString();
            EXPECT_EQ(p.readAllStandardOutput(), QByteArray());
            EXPECT_EQ(f.section(QLatin1Char('\n'), 0, 0),
                      QStringLiteral("kelvaro: ") + QString::fromUtf8(meldung));
            EXPECT_TRUE(f.contains(QStringLiteral("Usage: "))) << f.toStdString();
            EXPECT_TRUE(f.contains(QStringLiteral("--status"))) << f.toStdString();
        }
    }
}

// The home-automation settings from the terminal: written owner-only, the
// password only from standard input and never shown; a wrong key or value
// changes nothing.
TEST_F(Dienst, MqttSettingsFromTheTerminal) {
    const QString programm = QStringLiteral(KELVARO_PROGRAMM);
    const QString datei = QDir(dokumente).filePath(QStringLiteral("kelvaro-mqtt.json"));
    QProcess& p = starte(
        programm, {QStringLiteral("--mqtt"), QStringLiteral("host=broker.local"),
                   QStringLiteral("--mqtt"), QStringLiteral("port=8883"), QStringLiteral("--mqtt"),
                   QStringLiteral("tls=on"), QStringLiteral("--mqtt"), QStringLiteral("password=-"),
                   QStringLiteral("--mqtt"), QStringLiteral("enabled=on")});
    p.write("Kv-Terminal-Geheim\n");
    p.closeWriteChannel();
    ASSERT_TRUE(beendet(p));
    const QByteArray ausgabe = p.readAllStandardOutput() + p.readAllStandardError();
    EXPECT_EQ(p.exitCode(), 0) << ausgabe.toStdString();
    EXPECT_TRUE(ausgabe.contains("host: broker.local")) << ausgabe.toStdString();
    EXPECT_TRUE(ausgabe.contains("password: (set)")) << ausgabe.toStdString();
    EXPECT_FALSE(ausgabe.contains("Kv-Terminal-Geheim"));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(datei).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    const QByteArray vorher = pruefsumme(datei);

    for (const QStringList& falsch :
         {QStringList{QStringLiteral("--mqtt"), QStringLiteral("password=Kv-Terminal-Geheim")},
          QStringList{QStringLiteral("--mqtt"), QStringLiteral("port=70000")},
          QStringList{QStringLiteral("--mqtt"), QStringLiteral("prefix=a/#")},
          QStringList{QStringLiteral("--mqtt"), QStringLiteral("colour=blue")},
          QStringList{QStringLiteral("--mqtt"), QStringLiteral("show"),
                      QStringLiteral("--status")}}) {
        SCOPED_TRACE(falsch.join(' ').toStdString());
        EXPECT_EQ(laufe(programm, falsch), 2);
        EXPECT_FALSE(fehler.isEmpty());
        EXPECT_EQ(pruefsumme(datei), vorher);
    }
    EXPECT_EQ(laufe(programm, {QStringLiteral("--mqtt"), QStringLiteral("show")}), 0);
    EXPECT_TRUE(aus.contains(QStringLiteral("enabled: on"))) << aus.toStdString();

    // Why a setting is not taken, in the language of the settings.
    Config c = Config::create();
    c.sprache = QStringLiteral("de");
    DBservice::schreibe(sammlungen::ConfigDB, c);
    DBservice::schliessen();
    EXPECT_EQ(laufe(programm, {QStringLiteral("--mqtt"), QStringLiteral("port=70000")}), 2);
    EXPECT_EQ(fehler,
              QStringLiteral("kelvaro: --mqtt: Der Port muss zwischen 1 und 65535 liegen\n"));
    EXPECT_EQ(laufe(programm, {QStringLiteral("--mqtt"), QStringLiteral("prefix=a/#")}), 2);
    EXPECT_EQ(fehler, QStringLiteral("kelvaro: --mqtt: Das Themen-Präfix muss ein Thema ohne "
                                     "Platzhalter sein (+, #)\n"));
    EXPECT_EQ(pruefsumme(datei), vorher);
}

// Under systemd the service's output is the journal: each line once, ranked
// by a "<N>" priority the journal takes off, and no time stamp of its own.
// Elsewhere (JOURNAL_STREAM inherited, but the output went to a file or a
// pipe) the lines stay as they were.
TEST_F(Dienst, TheJournalGetsEachLineOnceWithItsPriority) {
    zeitrafferStarten();
    simulatorStarten();
    Config c = Config::create();
    c.zyklus = 1;
    DBservice::schreibe(sammlungen::ConfigDB, c);
    DBservice::schliessen();
    const QRegularExpression vorrang(QStringLiteral("^<([3467])>"));
    for (const bool journal : {true, false}) {
        SCOPED_TRACE(journal ? "the journal" : "another file");
        const QString datei = QDir(dir.path()).filePath(QStringLiteral("journal"));
        const QString andere = QDir(dir.path()).filePath(QStringLiteral("andere"));
        for (const QString& pfad : {datei, andere}) {
            QFile f(pfad);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        }
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(journal ? datei : andere).constData(), &st), 0);
        QProcessEnvironment env = umgebung();
        env.insert(QStringLiteral("JOURNAL_STREAM"),
                   QStringLiteral("%1:%2").arg(quint64(st.st_dev)).arg(quint64(st.st_ino)));
        // Both streams into one file, as systemd gives both one socket.
        auto prozess = std::make_unique<QProcess>();
        QProcess& p = *prozess;
        prozesse.push_back(std::move(prozess));
        p.setProcessEnvironment(env);
        p.setStandardOutputFile(datei, QIODevice::Append);
        p.setStandardErrorFile(datei, QIODevice::Append);
        p.start(QStringLiteral(KELVARO_PRUEFLING_OHNE_FENSTER), {QStringLiteral("--headless")});
        ASSERT_TRUE(p.waitForStarted(10000));
        const auto gelesen = [&datei] {
            QFile f(datei);
            return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
        };
        // Two cycles: the first log lines, and the end of a cycle.
        ASSERT_TRUE(warteBis([&] {
            const QString t = gelesen();
            return t.count(QStringLiteral("nach der Schleife")) >= 2 &&
                   t.contains(QStringLiteral("log "));
        })) << gelesen().toStdString();
        ::kill(pid_t(p.processId()), SIGTERM);
        ASSERT_TRUE(beendet(p));
        EXPECT_EQ(p.exitCode(), 0);
        const QStringList zeilen = gelesen().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QStringList logzeilen;
        for (const QString& z : zeilen) {
            SCOPED_TRACE(z.toStdString());
            const auto treffer = vorrang.match(z);
            EXPECT_EQ(treffer.hasMatch(), journal);
            const QString text = journal ? z.mid(3) : z;
            EXPECT_FALSE(text.startsWith(QStringLiteral("Logging Insert ")))
                << "the log line said twice";
            if (text.startsWith(QStringLiteral("log "))) {
                logzeilen << text;
            }
            if (!journal) {
                continue;
            }
            const QString zahl = treffer.captured(1);
            if (text.startsWith(QStringLiteral("log ")) ||
                text.contains(QStringLiteral("running without a window")) ||
                text == QStringLiteral("kelvaro: ended") ||
                text.startsWith(QStringLiteral("kelvaro: signal"))) {
                EXPECT_EQ(zahl, QStringLiteral("6"));
            }
            if (text.endsWith(QStringLiteral(" nach der Schleife"))) {
                EXPECT_EQ(zahl, QStringLiteral("7"));
            }
            EXPECT_FALSE(
                QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d ")).match(text).hasMatch())
                << "the journal stamps lines itself";
        }
        EXPECT_FALSE(logzeilen.isEmpty());
        EXPECT_EQ(QSet<QString>(logzeilen.begin(), logzeilen.end()).size(), logzeilen.size())
            << "each log line once";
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

// ---- The store beside other programs --------------------------------------

// Lines the service says it logged ("log TEXT" on standard error), in order.
QStringList geloggt(const QString& fehlerAusgabe) {
    QStringList zeilen;
    for (const QString& z : fehlerAusgabe.split(QLatin1Char('\n'))) {
        if (z.startsWith(QStringLiteral("log "))) {
            zeilen << z.mid(4);
        }
    }
    return zeilen;
}

// The service against the simulator, writing a battery line to the log every
// program minute; what it says on standard error gathers in `ausgabe`.
class DienstMitLog : public Dienst {
  protected:
    QProcess& starteMitLog() {
        zeitrafferStarten();
        simulatorStarten();
        Config c = Config::create();
        c.zyklus = 1;
        DBservice::schreibe(sammlungen::ConfigDB, c);
        dienst_ =
            &starte(QStringLiteral(KELVARO_PRUEFLING_OHNE_FENSTER), {QStringLiteral("--headless")});
        return *dienst_;
    }
    // Waits until the service has logged `n` lines stamped in a later minute
    // than `seit` (program time, which the service shares): lines it wrote
    // after that moment, not ones it had written and not yet said.
    bool logzeilenNach(const QDateTime& seit, qsizetype n) {
        // "dd.MM HH:mm ..." ordered as month, day, time.
        const auto schluessel = [](const QString& zeile) {
            return zeile.mid(3, 2) + zeile.left(2) + zeile.mid(6, 5);
        };
        const QString grenze = schluessel(seit.toString(QStringLiteral("dd.MM HH:mm")));
        return warteBis([&] {
            ausgabe += QString::fromUtf8(dienst_->readAllStandardError());
            qsizetype spaeter = 0;
            for (const QString& zeile : geloggt(ausgabe)) {
                spaeter += schluessel(zeile) > grenze ? 1 : 0;
            }
            return spaeter >= n;
        });
    }
    QString speicher() const { return QDir(dokumente).filePath(QStringLiteral("kelvaro.sqlite")); }
    QString gespeicherterLog() {
        return Fremd(speicher()).spalte("SELECT jsonLogging FROM LoggingDB").value(0);
    }

    QString ausgabe;

  private:
    QProcess* dienst_ = nullptr;
};

// The user looks at the store with the sqlite3 tool, and writes a table of
// their own, while the service writes; then the service dies. The tool must
// not take the program for gone: the journal stays, and every line the
// service logged before it died is in the store.
TEST_F(DienstMitLog, TheSqliteToolBesideTheServiceLosesNothing) {
    if (QStandardPaths::findExecutable(QStringLiteral("sqlite3")).isEmpty()) {
        GTEST_SKIP() << "no sqlite3 tool";
    }
    QProcess& p = starteMitLog();
    ASSERT_TRUE(logzeilenNach(jetzt(), 2)) << ausgabe.toStdString();

    const auto werkzeug = [&](const QString& sql) {
        QProcess t;
        t.start(QStringLiteral("sqlite3"),
                {QStringLiteral("-cmd"), QStringLiteral(".timeout 5000"), speicher(), sql});
        EXPECT_TRUE(t.waitForFinished(20000));
        EXPECT_EQ(t.exitCode(), 0) << t.readAllStandardError().toStdString();
        return QString::fromUtf8(t.readAllStandardOutput()).trimmed();
    };
    EXPECT_EQ(werkzeug(QStringLiteral("SELECT count(*) FROM LoggingDB;")), QStringLiteral("1"));
    werkzeug(
        QStringLiteral("CREATE TABLE IF NOT EXISTS Notizen (t TEXT);"
                       " INSERT INTO Notizen VALUES ('meine');"));
    EXPECT_TRUE(QFileInfo::exists(speicher() + QStringLiteral("-wal")))
        << "the tool took the running service for gone and removed its journal";

    ASSERT_TRUE(logzeilenNach(jetzt(), 3)) << ausgabe.toStdString();
    ::kill(pid_t(p.processId()), SIGKILL);
    ASSERT_TRUE(beendet(p));
    ausgabe += QString::fromUtf8(p.readAllStandardError());

    const QString gespeichert = gespeicherterLog();
    for (const QString& zeile : geloggt(ausgabe)) {
        EXPECT_TRUE(gespeichert.contains(zeile)) << "lost: " << zeile.toStdString();
    }
    EXPECT_EQ(Fremd(speicher()).spalte("SELECT t FROM Notizen"),
              QStringList{QStringLiteral("meine")});
}

// Another program holds the store locked while the service starts, longer
// than the service waits for it, and lets go while it runs. The service runs
// without the records it could not read, writes nothing over them and says so.
struct SperreBeimStart {
    const char* name;
    const char* vorher;  // the other program's set-up, before the lock
    const char* sperre;  // taken before the service starts, held for a while
};

class SperreBeimStartFall : public Dienst, public ::testing::WithParamInterface<SperreBeimStart> {};

TEST_P(SperreBeimStartFall, EveryStoredRecordStaysAsItWas) {
    zeitrafferStarten();
    simulatorStarten();
    DaciaAnmeldedaten& d = *globals::daciaAnmeldedaten;
    d.vin = QStringLiteral("VF1AG000012345678");
    DBservice::schreibe(sammlungen::DaciaAnmeldedatenDB, d);
    LadeKlimaKonfig k = LadeKlimaKonfig::create();
    k.ladeProgrammArt = LadeProgrammArt::Beenden_am;
    k.ladenDatumZeit = jetzt().addDays(1);
    k.wiederholungLadeprogramm = true;
    k.letzteAbfrage = jetzt().addSecs(-120);
    DBservice::schreibe(sammlungen::LadeKlimaKonfigDB, k);
    Statistik s = Statistik::create();
    s.fahrtListe.assign(8, Fahrt::create());
    for (int i = 0; i < 8; ++i) {
        s.fahrtListe[size_t(i)].kmStandBeiLadung = 1000 + 100 * i;
    }
    DBservice::schreibe(sammlungen::StatistikDB, s);
    Config c = Config::create();
    c.zyklus = 1;
    DBservice::schreibe(sammlungen::ConfigDB, c);
    DBservice::schreibe(sammlungen::LoggingDB, Logging{{QStringLiteral("10.03 11:00 alt")}});
    DBservice::schliessen();
    const QString speicher = QDir(dokumente).filePath(QStringLiteral("kelvaro.sqlite"));

    auto fremd = std::make_unique<Fremd>(speicher);
    fremd->sql(GetParam().vorher);
    const QStringList vorher = fremd->alles();
    ASSERT_GE(vorher.size(), 5) << vorher.join('\n').toStdString();
    fremd->sql(GetParam().sperre);

    QProcess& p =
        starte(QStringLiteral(KELVARO_PRUEFLING_OHNE_FENSTER), {QStringLiteral("--headless")});
    QString ausgabe;
    const auto programmMinuten = [&](int n) {
        const QDateTime bis = jetzt().addSecs(60 * n);
        warteBis([&] {
            ausgabe += QString::fromUtf8(p.readAllStandardError());
            return jetzt() >= bis || p.state() == QProcess::NotRunning;
        });
    };
    // Held for longer than the service waits for it at its start.
    ASSERT_TRUE(warteBis([&] {
        ausgabe += QString::fromUtf8(p.readAllStandardError());
        return ausgabe.contains(QStringLiteral("gesperrt"));
    })) << ausgabe.toStdString();
    programmMinuten(5);
    fremd.reset();  // the other program lets go
    programmMinuten(5);
    ASSERT_EQ(p.state(), QProcess::Running) << ausgabe.toStdString();
    ::kill(pid_t(p.processId()), SIGTERM);
    ASSERT_TRUE(beendet(p, 30000));
    ausgabe += QString::fromUtf8(p.readAllStandardError());

    EXPECT_EQ(Fremd(speicher).alles().join('\n').toStdString(), vorher.join('\n').toStdString())
        << ausgabe.toStdString();
    EXPECT_EQ(ausgabe.count(QStringLiteral("store read-only")), 1) << "the event, told once";
    // What the run changed was made without the records: kept for the user,
    // and the exit status says it was not stored.
    EXPECT_EQ(p.exitCode(), 3);
    EXPECT_TRUE(QFileInfo::exists(speicher + QStringLiteral(".pending")));
}

INSTANTIATE_TEST_SUITE_P(
    Faelle, SperreBeimStartFall,
    ::testing::Values(SperreBeimStart{"OhneWal", "PRAGMA journal_mode=DELETE", "BEGIN EXCLUSIVE"},
                      SperreBeimStart{"WalExklusiv", "PRAGMA locking_mode=EXCLUSIVE",
                                      "BEGIN EXCLUSIVE; SELECT count(*) FROM ConfigDB; COMMIT"}),
    [](const auto& info) { return std::string(info.param.name); });

// The service ends on a signal while changes may be pending because another
// program holds the store: every change is either in the store or in the file
// beside it, and the exit status says which. The next start writes the file in.
struct SignalFall {
    const char* name;
    int signal;
    bool gesperrt;    // another program holds the store locked while log lines come in
    bool bisZumEnde;  // ... and keeps it through the end
};

class SignalBeiAusstehendem : public DienstMitLog,
                              public ::testing::WithParamInterface<SignalFall> {};

TEST_P(SignalBeiAusstehendem, EveryChangeIsStoredOrKeptAside) {
    const SignalFall& fall = GetParam();
    const QString datei = speicher() + QStringLiteral(".pending");
    QProcess& p = starteMitLog();
    ASSERT_TRUE(logzeilenNach(jetzt(), 2)) << ausgabe.toStdString();
    std::unique_ptr<Fremd> fremd;
    if (fall.gesperrt) {
        fremd = std::make_unique<Fremd>(speicher());
        fremd->sql("BEGIN IMMEDIATE");
        ASSERT_TRUE(logzeilenNach(jetzt(), 3)) << ausgabe.toStdString();
        if (!fall.bisZumEnde) {
            fremd.reset();
            ASSERT_TRUE(logzeilenNach(jetzt(), 1)) << ausgabe.toStdString();
        }
    }
    ::kill(pid_t(p.processId()), fall.signal);
    ASSERT_TRUE(beendet(p, 30000));
    ausgabe += QString::fromUtf8(p.readAllStandardError());
    fremd.reset();
    const QStringList gesagt = geloggt(ausgabe);
    ASSERT_FALSE(gesagt.isEmpty());

    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    const bool beiseite = fall.gesperrt && fall.bisZumEnde;
    EXPECT_EQ(p.exitCode(), beiseite ? 3 : 0) << ausgabe.toStdString();
    EXPECT_EQ(QFileInfo::exists(datei), beiseite);
    QString zurueckgelegt;
    {
        QFile f(datei);
        if (f.open(QIODevice::ReadOnly)) {
            zurueckgelegt = QString::fromUtf8(f.readAll());
            EXPECT_EQ(f.permissions().toInt() & 0x0077, 0) << "owner only";
        }
    }
    QString gespeichert = gespeicherterLog();
    for (const QString& zeile : gesagt) {
        EXPECT_TRUE(gespeichert.contains(zeile) || zurueckgelegt.contains(zeile))
            << "lost: " << zeile.toStdString();
    }
    if (beiseite) {
        EXPECT_FALSE(gespeichert.contains(gesagt.last())) << "the lock really held it back";
        EXPECT_TRUE(ausgabe.contains(datei)) << "the service says where";
        // The next start writes them in.
        DBservice::openDB();
        EXPECT_FALSE(QFileInfo::exists(datei));
        gespeichert = gespeicherterLog();
        for (const QString& zeile : gesagt) {
            EXPECT_TRUE(gespeichert.contains(zeile)) << "not written in: " << zeile.toStdString();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Faelle, SignalBeiAusstehendem,
    ::testing::Values(SignalFall{"SigtermNichtsAusstehend", SIGTERM, false, false},
                      SignalFall{"SigtermGesperrtBisZumEnde", SIGTERM, true, true},
                      SignalFall{"SigintGesperrtBisZumEnde", SIGINT, true, true},
                      SignalFall{"SigintSperreVorDemEndeWeg", SIGINT, true, false},
                      SignalFall{"SighupGesperrtBisZumEnde", SIGHUP, true, true},
                      SignalFall{"SighupSperreVorDemEndeWeg", SIGHUP, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
