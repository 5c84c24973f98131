// Fills a documents directory with a store as after weeks of use: every
// record saved, a full connection log, a long trip table and the car's last
// report with its position. The start-up
// benchmark and the screenshots start the program on it.
#include <QCommandLineParser>
#include <QCoreApplication>
#include <cstdio>

#include "core/clock.h"
#include "state/globals.h"
#include "store/dbservice.h"
#include "store/speicherdaten.h"
#include "warte.h"

// The records are filled in memory first and saved together at the end, so a change made below the
// saving loop would not reach the store.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser p;
    p.addHelpOption();
    const QCommandLineOption dokumente({QStringLiteral("dokumente")},
                                       QStringLiteral("Documents directory to fill."),
                                       QStringLiteral("dir"));
    const QCommandLineOption sprache({QStringLiteral("sprache")},
                                     QStringLiteral("Interface language code."),
                                     QStringLiteral("code"), QStringLiteral("de"));
    const QCommandLineOption login({QStringLiteral("login")},
                                   QStringLiteral("Login name; empty keeps the placeholder."),
                                   QStringLiteral("name"), QStringLiteral("fahrer@example.org"));
    const QCommandLineOption aus({QStringLiteral("kontakt-aus")},
                                 QStringLiteral("Cloud contact switched off."));
    const QCommandLineOption programm(
        {QStringLiteral("ende-um")},
        QStringLiteral("A daily charge programme \"end at\" this time (HH:mm)."),
        QStringLiteral("zeit"));
    const QCommandLineOption fahrten({QStringLiteral("fahrten")},
                                     QStringLiteral("Rows of the trip table."), QStringLiteral("n"),
                                     QStringLiteral("20"));
    p.addOptions({dokumente, sprache, login, aus, programm, fahrten});
    p.process(app);
    if (!p.isSet(dokumente)) {
        std::fputs("--dokumente is required\n", stderr);
        return 2;
    }

    globals::appDocumentsPath = p.value(dokumente);
    Config& c = *globals::config;
    c.sprache = p.value(sprache);
    c.daciaKontaktMode = p.isSet(aus) ? DaciaKontaktMode::Aus : DaciaKontaktMode::An;
    c.zyklus = 10;
    // The default is a demo name, so only an explicitly empty --login skips this block and leaves
    // name, password and vin as they were.
    if (!p.value(login).isEmpty()) {
        globals::daciaAnmeldedaten->daciaName = p.value(login);
        globals::daciaAnmeldedaten->daciaPasswort = QStringLiteral("demo-passwort");
        globals::daciaAnmeldedaten->vin = QStringLiteral("VF1DEMO0000000001");
    }

    // The :: is needed because the new variable already hides the function of that name in its own
    // initializer. All times below derive from this one moment, so their distances do not depend
    // on how long the filling takes.
    const QDateTime jetzt = ::jetzt();
    LadeKlimaKonfig& k = *globals::ladeKlimaKonfig;
    if (p.isSet(programm)) {
        k.ladeProgrammArt = LadeProgrammArt::Beenden_am;
        k.ladenDatumZeit = QDateTime(jetzt.date().addDays(1),
                                     QTime::fromString(p.value(programm), QStringLiteral("HH:mm")));
        k.wiederholungLadeprogramm = true;
    }
    k.klimaProgramm = KlimaProgramm::Beginnen_am;
    k.klimaDatumZeit = QDateTime(jetzt.date().addDays(1), QTime(7, 15));

    // One line per minute going backwards, so the newest stands first: i = 0 is now, i = 59 is 59
    // minutes ago. The configured log length sets the number of lines.
    for (int i = 0; i < c.loglaenge; ++i) {
        globals::logging->verbindungen
            << jetzt.addSecs(-60 * i).toString(QStringLiteral("dd.MM HH:mm")) +
                   QStringLiteral(" Batterie 57% Charging 1.0 Plugin 1");
    }

    Statistik& s = *globals::statistik;
    // Text that is not a number gives 0. Then the table keeps its present rows, since both the
    // clearing and the filling are skipped.
    const int zeilen = p.value(fahrten).toInt();
    int km = 23480;
    // Weeks of use have pushed the fresh record's empty row out long ago.
    if (zeilen > 0) {
        s.fahrtListe.clear();
    }
    // Rows run from the newest trip to the oldest, and each row's distance is taken off the
    // odometer for the next one. Row 0 stands at 23480 with 80 km, row 1 at 23400 with 117 km, row
    // 2 at 23283.
    for (int i = 0; i < zeilen; ++i) {
        Fahrt f = Fahrt::create();
        // Three days apart, moved back by 0 to 4 hours so that the times of day differ.
        f.datum = jetzt.addDays(-3 * i).addSecs(-3600 * (i % 5));
        f.kmStandBeiLadung = km;
        // Stays between 80 and 219 and repeats on every run: i = 4 gives 80 + 148 % 140 = 88.
        f.gefahreneKmSeitLadung = 80 + (i * 37) % 140;
        f.geladen = f.gefahreneKmSeitLadung * 0.152;
        f.durchschnittsverbrauch = 15.2 + (i % 7) * 0.3;
        km -= f.gefahreneKmSeitLadung;
        s.fahrtListe.push_back(f);
    }
    // The car's last report, its position included, as a query leaves it.
    BatteryStatus& b = globals::autoInfos->batteryStatus;
    b.timestamp = jetzt.addSecs(-300);
    b.batteryLevel = 57;
    b.batteryAutonomy = 131;
    b.plugStatus = 1;
    b.chargingStatus = 1.0;
    b.chargingRemainingTime = 145;
    // Must equal the newest trip row and kmStandLetzteLadung below, which go with 0 km driven
    // since the last charge.
    globals::autoInfos->cockpit.totalMileage = 23480;
    globals::autoInfos->location = {11.576124, 48.137154, jetzt.addSecs(-300)};
    k.letzteAbfrage = jetzt.addSecs(-60);
    k.letzterKontakt = jetzt.addSecs(-60);
    k.charging = true;

    s.kmStandLetzteLadung = 23480;
    s.akkustandNachLadenBendet = 80;
    s.gefahreneKmSeitLetzterLadung = 0;
    // Raised to the number of rows if it is lower, never reduced. It has to happen before "config"
    // is saved below.
    c.statistikEintraege = std::max(c.statistikEintraege, zeilen);

    // Each save is waited for before the next starts. A record that is filled above but has no key
    // here stays out of the store.
    for (const char* key :
         {"config", "ladeKlimaKonfig", "daciaAnmeldedaten", "arbeitsdaten", "proxydaten", "extern",
          "logging", "statistik", "batteryStatus", "cockpit", "location"}) {
        warte(speicherDaten(QString::fromLatin1(key)));
    }
    DBservice::schliessen();
    return 0;
}
