/*
 * Checks what the cards show and what their buttons do. A test fills the shared records under
 * globals, builds a card or redraws one with neuZeichnen(), and compares the card's rows as lists
 * of strings. Tests that click a button wait for the background work the click started, then look
 * at the dialog, the log, the simulated car's query counter and the record read back from the
 * store. The tests' clock stands at start(), 10.03.2026 12:00, and the expected times are counted
 * from there. Because the records are global, a change to them must come before the card is built
 * or redrawn.
 */
#include <qcoro/qcorosignal.h>
#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <limits>

#include "cards/card_akkuanzeige.h"
#include "cards/card_daciaserverabfrage.h"
#include "cards/card_datenanzeige.h"
#include "cards/card_klimastarten.h"
#include "cards/card_ladenprogrammieren.h"
#include "cards/card_statistik.h"
#include "cards/positionsanzeige.h"
#include "control/ladezeit.h"
#include "core/datumzeit.h"
#include "cycle/programmlauf.h"
#include "kit/farben.h"
#include "kit/langdruckknopf.h"
#include "kit/urloeffner.h"
#include "l10n/localization_extension.h"
#include "oberflaeche.h"
#include "store/ladedaten.h"
#include "store/speicherdaten.h"

// GoogleTest finds PrintTo through the namespace of the argument's type, so both overloads stand
// in the global namespace. Inside the unnamed namespace below they would not be found, and a
// failed comparison would not print the plain text.
void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}
// Also prints the rows of a Zeilen value, which GoogleTest walks as a container. The separator
// keeps the fields of a row apart, so {"Plug:", "Connected", "1"} comes out as [Plug: | Connected
// | 1].
void PrintTo(const QStringList& l, std::ostream* os) {
    *os << '[' << l.join(QStringLiteral(" | ")).toStdString() << ']';
}

namespace {

using Zeilen = QList<QStringList>;

// Fixture of the card tests: a car that has already sent a battery report, and a way to prove that
// a record reached the store. A test that needs the state before the first report has to replace
// the battery record itself.
class KartenTest : public OberflaechenTest {
  protected:
    // The car has reported: its report carries its own time.
    void SetUp() override {
        // The report's time is set after the base has run and lies 20 minutes before start(), at
        // 11:40. This timestamp is what makes the cards show the car's values; with the default
        // record they show a dash.
        OberflaechenTest::SetUp();
        batterie().timestamp = start().addSecs(-20 * 60);
    }
    // Goes through globals::autoInfos at each call and yields a reference, so a test can change
    // single fields or assign a whole new record.
    static BatteryStatus& batterie() { return globals::autoInfos->batteryStatus; }

    // Reads a record back from the store into a fresh slot.
    template <class Slot>
    static void ausDemSpeicher(Slot& slot, const char* key) {
        // The slot is emptied before loading, so the checks that follow see what ladeDaten brought
        // from the store and not the object the card changed in memory.
        slot.reset();
        ::warte(ladeDaten(QString::fromLatin1(key)));
    }
};

// ----- status card -----------------------------------------------------------

struct SteckerFall {
    // The number the car reports. The cases take 1, 2, 4 and 17 as connected, 0 as not connected,
    // -1 as an error, and -2 and -99 as unknown.
    int plugStatus;
    // Matters in the cases for plug 3 alone: charging proves that the cable is in. With plug 0 or
    // -99 it changes nothing.
    bool charging;
    // With plug 3 and no charging this turns "Cannot be determined" into "Not Connected"; with
    // plug 2 it has no effect.
    bool plugin3Fehler;
    const char* text;
};

TEST_F(KartenTest, SteckerTextNachStatusLadenUndFehler) {
    const SteckerFall faelle[] = {
        {3, true, false, "Connected"},     {3, false, false, "Cannot be determined"},
        {3, false, true, "Not Connected"}, {1, false, false, "Connected"},
        {2, false, true, "Connected"},     {4, false, false, "Connected"},
        {17, false, false, "Connected"},   {0, true, false, "Not Connected"},
        {-1, false, false, "Error"},       {-2, false, false, "Unknown"},
        {-99, true, false, "Unknown"},
    };
    // One card serves all the cases without a redraw, because pluginText() reads the flags from
    // the records when it is called.
    CardDatenanzeige karte;
    for (const SteckerFall& f : faelle) {
        globals::ladeKlimaKonfig->charging = f.charging;
        globals::arbeitsdaten->plugin3Fehler = f.plugin3Fehler;
        EXPECT_EQ(karte.pluginText(f.plugStatus), QString::fromUtf8(f.text))
            << "plug " << f.plugStatus << " charging " << f.charging;
    }
}

// The charging flag decides which counter counts. While charging, a stop counter above 0 wins over
// the plain state and the start counter is ignored: 3 starts and 2 stops give "Charge-Stop Sent
// 2". Not charging, it is the other way round, so 2 stops alone still read "is not charging".
TEST_F(KartenTest, LadestatusTextNachZaehlern) {
    struct Fall {
        bool charging;
        int start;
        int stopp;
        const char* de;
        const char* en;
    };
    const Fall faelle[] = {
        {true, 0, 0, "wird geladen", "is charging"},
        {true, 3, 2, "Laden-Stop Gesendet 2", "Charge-Stop Sent 2"},
        {false, 0, 2, "wird nicht geladen", "is not charging"},
        {false, 1, 0, "Ladebefehl Gesendet: 1", "Charge Command Sent: 1"},
    };
    for (const char* code : {"de", "en"}) {
        // The language is chosen before the card is built, so the card starts out in it.
        sprache(QString::fromLatin1(code));
        CardDatenanzeige karte;
        for (const Fall& f : faelle) {
            globals::ladeKlimaKonfig->charging = f.charging;
            globals::arbeitsdaten->befehlLadenSart = f.start;
            globals::arbeitsdaten->befehlLadenStopp = f.stopp;
            // QLatin1String compares the characters; comparing the two char pointers with == would
            // compare addresses.
            EXPECT_EQ(karte.chargeText(),
                      QString::fromUtf8(QLatin1String(code) == QLatin1String("de") ? f.de : f.en));
        }
    }
}

// Without server use the card has five rows. Switching it on puts two more in front, the last and
// the next query, which makes seven.
TEST_F(KartenTest, StatuskarteZeilenMitUndOhneServer) {
    LadeKlimaKonfig& k = *globals::ladeKlimaKonfig;
    k.letzteAbfrage = QDateTime(QDate(2026, 3, 10), QTime(11, 50));
    k.letzterKontakt = QDateTime(QDate(2026, 3, 10), QTime(11, 41));
    batterie().timestamp = QDateTime(QDate(2026, 3, 10), QTime(11, 40));
    batterie().plugStatus = 1;
    k.charging = true;

    CardDatenanzeige karte;
    EXPECT_EQ(karte.ueberschrift(), "Data");
    // The plug row has three fields, the last being the raw plug number as text.
    EXPECT_EQ(karte.zeilen(), (Zeilen{{"Last DS Query:", "10.03.2026 11:50"},
                                      {"Last DS Contact:", "10.03.2026 11:41"},
                                      {"Last Change", "10.03.2026 11:40"},
                                      {"Plug:", "Connected", "1"},
                                      {"Charging Status", "is charging"}}));

    globals::configProxyServer->proxyBenutzen = true;
    globals::lokaleDaten->letzteProxyAbfrage = QDateTime(QDate(2026, 3, 10), QTime(11, 59));
    // The rows were made from the records as they stood when the card was built, so the switch to
    // the server shows only after a redraw.
    karte.neuZeichnen();
    const Zeilen zeilen = karte.zeilen();
    // Stops the test here when rows are missing, as the lines below index into the list.
    ASSERT_EQ(zeilen.size(), 7);
    EXPECT_EQ(zeilen[0], (QStringList{"Last Proxy Query:", "10.03.2026 11:59"}));
    // This label is expected in German although the other rows are in English.
    EXPECT_EQ(zeilen[1][0], "Nächste Abfrage DS:");
    // The expected time comes from NaechsteDaciaAbfrage() itself, so this checks that the card
    // shows that time in the date format, not how the time is worked out.
    EXPECT_EQ(zeilen[1][1], datumzeit::format(NaechsteDaciaAbfrage(), datumzeit::datum));
}

TEST_F(KartenTest, LetzterKontaktRotNachFehlgeschlagenerAbfrage) {
    CardDatenanzeige karte;
    // Yields the text colour of the date in the contact row. It looks the row up by its label at
    // each call, so no row pointer is kept across a redraw and added rows do not matter.
    auto farbe = [&karte] {
        for (auto* z : karte.findChildren<KartenZeile*>()) {
            if (z->texte().first() == QLatin1String("Last DS Contact:")) {
                return z->feld(1)->palette().color(QPalette::WindowText);
            }
        }
        // An invalid colour equals neither black nor the theme's colour, so a missing row fails
        // the comparisons instead of passing unnoticed.
        return QColor();
    };
    EXPECT_EQ(farbe(), QColor(Qt::black));
    globals::arbeitsdaten->batteryHoleFehler = true;
    karte.neuZeichnen();
    // Red, as dark as it needs to be to read on the card.
    EXPECT_EQ(farbe().hue(), 0);
    // Hue 0 alone would also fit a grey-looking red; at least 200 of 255 keeps the colour clearly
    // red while its darkness stays free.
    EXPECT_GE(farbe().saturation(), 200);
    // The contrast is measured against the palette's Base colour, the background the text must be
    // readable on.
    EXPECT_GE(farben::kontrast(farbe(), karte.palette().color(QPalette::Base)),
              farben::kMindestkontrast);

    // On a dark theme the date without an error is drawn in the theme's text colour.
    QPalette dunkel = karte.palette();
    // A light grey that is neither black nor white, so a hard-coded colour in the card would be
    // noticed.
    dunkel.setColor(QPalette::WindowText, QColor(0xe6, 0xe6, 0xe6));
    karte.setPalette(dunkel);
    // The error has to be cleared before the redraw, otherwise the date would stay red and the
    // theme's colour would not be seen.
    globals::arbeitsdaten->batteryHoleFehler = false;
    karte.neuZeichnen();
    EXPECT_EQ(farbe(), QColor(0xe6, 0xe6, 0xe6));
}

// ----- position on the status card --------------------------------------------

TEST_F(KartenTest, PositionstexteUndKartenadresseUnabhaengigVomGebietsschema) {
    struct Fall {
        // Latitude first, in the order of the displayed text. Location takes the longitude first,
        // so the two change places where the record is built.
        double breite, laenge;
        const char* text;  // the address carries the same two numbers; none without a fix
        bool fix;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Texts carry exactly five decimals, rounded and padded: -33.868819 becomes -33.86882 and
    // -70.6693 becomes -70.66930. A single 0 is a valid coordinate, both being 0 is not, and
    // neither is a latitude past 90 or one that is not a number.
    const Fall faelle[] = {
        {48.137154, 11.576124, "48.13715, 11.57612", true},
        {-33.868819, -70.6693, "-33.86882, -70.66930", true},
        {0.0, -0.5, "0.00000, -0.50000", true},  // on the equator, still a position
        {0.0, 0.0, "Unknown", false},            // the record's default: no fix yet
        {91.0, 10.0, "Unknown", false},
        {nan, 10.0, "Unknown", false},
    };
    // A default-constructed QLocale is a copy of the current default, so it must be taken before
    // setDefault changes it.
    const QLocale vorher;
    // A German desktop writes decimal commas; the coordinates keep the point.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const auto& sp = LocalizationExtension::sp(nullptr);
    for (const Fall& f : faelle) {
        // Longitude goes before latitude here; swapped, the two numbers would come out in the
        // wrong order in the text and the address.
        Location ort{f.laenge, f.breite, QDateTime(QDate(2026, 3, 10), QTime(11, 40))};
        EXPECT_EQ(positionsanzeige::hatFix(ort), f.fix) << f.text;
        EXPECT_EQ(positionsanzeige::koordinatenText(ort, sp), QString::fromUtf8(f.text));
        EXPECT_EQ(positionsanzeige::zeitText(ort, sp), f.fix ? "10.03.2026 11:40" : "Unknown");
        const QUrl adresse = positionsanzeige::kartenAdresse(ort);
        if (!f.fix) {
            EXPECT_TRUE(adresse.isEmpty()) << f.text;
            // Without a fix the text is a single word with no second part, so the split below must
            // not be reached.
            continue;
        }
        const QStringList zahlen = QString::fromUtf8(f.text).split(QStringLiteral(", "));
        // Each placeholder occurs twice and arg() fills both places, so the marker and the centre
        // of the map get the same rounded numbers as the text.
        EXPECT_EQ(adresse.toString(),
                  QStringLiteral("https://www.openstreetmap.org/?mlat=%1&mlon=%2#map=16/%1/%2")
                      .arg(zahlen[0], zahlen[1]));
    }
    // The default locale belongs to the whole process, so it is put back for the tests that
    // follow. The checks above are EXPECT and not ASSERT, so a failed one still lets the test get
    // here.
    QLocale::setDefault(vorher);

    // A fix without a readable time still has a position, but no time.
    const Location ohneZeit{11.5, 48.1, QDateTime()};
    EXPECT_EQ(positionsanzeige::zeitText(ohneZeit, sp), "Unknown");
}

TEST_F(KartenTest, StatuskarteZeigtDiePositionUndOeffnetSieAufDerKarte) {
    QList<QUrl> geoeffnet;
    // Replaces the opener of addresses, so a click is recorded and no browser starts. The function
    // refers to the local list and may be called only while this test runs.
    urlOeffner::setzen([&geoeffnet](const QUrl& u) {
        geoeffnet.append(u);
        return true;
    });
    sprache(QStringLiteral("de"));
    // Longitude first: 11.576124 is the east value, which the text shows second.
    globals::autoInfos->location = {11.576124, 48.137154,
                                    QDateTime(QDate(2026, 3, 10), QTime(9, 5))};
    CardDatenanzeige karte;
    karte.show();
    EXPECT_EQ(karte.positionsZeilen(),
              (Zeilen{{"Position:", "48.13715, 11.57612"}, {"Position vom", "10.03.2026 09:05"}}));
    // The position rows have their own accessor and are not counted in zeilen().
    EXPECT_EQ(karte.zeilen().size(), 5);  // the rows above stay as they were
    EXPECT_EQ(karte.kartenKnopf()->text(), "Auf Karte zeigen");
    // A disabled button swallows the click, so the test stops here and does not fail later on an
    // empty list.
    ASSERT_TRUE(karte.kartenKnopf()->isEnabled());
    QTest::mouseClick(karte.kartenKnopf(), Qt::LeftButton);
    ASSERT_EQ(geoeffnet.size(), 1);
    EXPECT_EQ(geoeffnet[0].toString(),
              "https://www.openstreetmap.org/"
              "?mlat=48.13715&mlon=11.57612#map=16/48.13715/11.57612");

    // No position yet: unknown, and the button cannot open anything.
    globals::autoInfos->location = Location::create();
    karte.neuZeichnen();
    EXPECT_EQ(karte.positionsZeilen(),
              (Zeilen{{"Position:", "Unbekannt"}, {"Position vom", "Unbekannt"}}));
    EXPECT_FALSE(karte.kartenKnopf()->isEnabled());
    // Qt does not deliver a mouse click to a disabled button, so the count on the next line stays
    // at the one address opened before.
    QTest::mouseClick(karte.kartenKnopf(), Qt::LeftButton);
    EXPECT_EQ(geoeffnet.size(), 1);
    // Takes out the function that refers to the local list before the list goes out of scope.
    urlOeffner::setzen({});
}

// ----- battery card ----------------------------------------------------------

TEST_F(KartenTest, RestzeitBisZumZiel) {
    struct Fall {
        int stand;
        // Minutes until the battery is full, as the car reports them, whatever target is asked
        // for.
        int rest;
        int ziel;
        const char* text;
    };
    // The remaining minutes are scaled by the share of charge still wanted: at 60 % with 100
    // minutes left, 80 % needs 100 * 20 / 40 = 50 minutes. A target of 80 already reached gives
    // "0:0" with one digit, while the other empty results read "0:00". At 100 % with target 100
    // the car's minutes are taken as they are, so 125 gives "2:05".
    const Fall faelle[] = {
        {60, 100, 80, "0:50"},
        {60, 100, 100, "1:40"},
        {85, 100, 80, "0:0"},
        {80, 100, 80, "0:0"},
        {100, 0, 100, "0:00"},
        {100, 125, 100, "2:05"},
        {99, 10, 100, "0:10"},
        {50, 300, 80, "3:00"},
        {93, 7, 100, "0:07"},
        // A limit above 100 with a full battery leaves nothing to scale by.
        {100, 10, 110, "0:00"},
        {50, -30, 80, "0:00"},
    };
    for (const Fall& f : faelle) {
        batterie().batteryLevel = f.stand;
        batterie().chargingRemainingTime = f.rest;
        // The function is static and reads the battery record directly, so no card is needed.
        EXPECT_EQ(CardAkkuanzeige::intToTimeLeft(f.ziel), QString::fromLatin1(f.text))
            << f.stand << "% rest " << f.rest << " to " << f.ziel;
    }
}

// Without an "End at" programme the time counts forward from now: 50 minutes after 12:00 is 12:50.
// A target of 50 is below the level of 60, so nothing is added and the result is 12:00.
TEST_F(KartenTest, LadeendeUhrzeitAbJetztOderVomProgrammende) {
    batterie().batteryLevel = 60;
    batterie().chargingRemainingTime = 100;
    EXPECT_EQ(CardAkkuanzeige::ladeendeUhrzeit(80), "12:50");
    EXPECT_EQ(CardAkkuanzeige::ladeendeUhrzeit(50), "12:00");

    // "End at" 07:00 with 120 minutes to go: charging has to begin at 05:00.
    batterie().batteryLevel = 50;
    // 300 minutes for the missing 50 percent are 6 minutes a percent, so the 20 percent up to 70
    // take 120 minutes.
    batterie().chargingRemainingTime = 300;
    globals::ladeKlimaKonfig->ladeProgrammArt = LadeProgrammArt::Beenden_am;
    globals::ladeKlimaKonfig->ladenDatumZeit = QDateTime(QDate(2026, 3, 11), QTime(7, 0));
    EXPECT_EQ(CardAkkuanzeige::ladeendeUhrzeit(70), "05:00");
}

TEST_F(KartenTest, AkkukarteZeilen) {
    batterie().batteryLevel = 60;
    batterie().chargingRemainingTime = 100;
    batterie().batteryAutonomy = 210;
    globals::autoInfos->cockpit.totalMileage = 12345;
    CardAkkuanzeige karte;
    EXPECT_EQ(karte.ueberschrift(), "Battery Level");
    EXPECT_EQ(karte.balken()->text(), "60%");
    EXPECT_EQ(karte.zeilen(), (Zeilen{{"Full in", "1:40 Hours", "13:40 o'clock"},
                                      {"Up to 80%", "0:50 Hours", "12:50 o'clock"},
                                      {"Range", "210 km"},
                                      {"Mileage", "12345 km"}}));

    globals::ladeKlimaKonfig->ladeProgrammArt = LadeProgrammArt::Beenden_am;
    globals::ladeKlimaKonfig->ladenDatumZeit = QDateTime(QDate(2026, 3, 11), QTime(7, 0));
    // These two flags change the heading: the first says that the level is estimated, the second
    // adds the climate start.
    globals::arbeitsdaten->prozent100Fehler = true;
    globals::arbeitsdaten->klimastart100ProzentGestartet = true;
    sprache(QStringLiteral("de"));
    // One redraw takes over the new language and the new records together, on a card that already
    // exists.
    karte.neuZeichnen();
    EXPECT_EQ(karte.ueberschrift(), "Akkuwert geschätzt. Klimastart: ja");
    // With an end at 07:00 the clock times count back from it: 1:40 before is 05:20, 0:50 before
    // is 06:10. The start row shows the same time as the 80 % row.
    EXPECT_EQ(karte.zeilen(), (Zeilen{{"Voll in", "1:40 Stunden", "05:20 Uhr"},
                                      {"Bis 80%", "0:50 Stunden", "06:10 Uhr"},
                                      {"Laden beginnt um", "06:10 Uhr"},
                                      {"Reichweite", "210 km"},
                                      {"Kilometerstand", "12345 km"}}));
}

// The start row belongs to "Beenden am" alone: the other kinds have a start
// of their own or none, and their time is no end to count back from.
TEST_F(KartenTest, AkkukarteZeigtDenLadebeginnNurBeiBeendenAm) {
    batterie().batteryLevel = 60;
    batterie().chargingRemainingTime = 100;
    globals::ladeKlimaKonfig->ladenDatumZeit = QDateTime(QDate(2026, 3, 11), QTime(7, 0));
    // Each kind of programme with whether the start row is expected. The same date is set for all
    // of them, so the kind alone makes the difference.
    const std::pair<LadeProgrammArt, bool> faelle[] = {
        {LadeProgrammArt::Kein_Programm, false},
        {LadeProgrammArt::Beginnen_am, false},
        {LadeProgrammArt::Beenden_am, true},
        {LadeProgrammArt::Beenden80_am, false},
    };
    CardAkkuanzeige karte;
    // The label comes from the card's own translations, so the search does not depend on the
    // language in use.
    const QString beginnt = LocalizationExtension::sp(&karte).ladenBeginntUm();
    for (const auto& [art, gezeigt] : faelle) {
        SCOPED_TRACE(static_cast<int>(art));
        globals::ladeKlimaKonfig->ladeProgrammArt = art;
        karte.neuZeichnen();
        const auto zeilen = karte.zeilen();
        const bool da = std::any_of(zeilen.begin(), zeilen.end(), [&beginnt](const auto& z) {
            // first() must not be called on an empty list, so the emptiness is tested before it.
            return !z.isEmpty() && z.first() == beginnt;
        });
        EXPECT_EQ(da, gezeigt);
        // The count also catches a start row that appears under another label, which the search
        // above would miss.
        EXPECT_EQ(zeilen.size(), gezeigt ? 5 : 4);
    }
}

// ----- charge programme card -------------------------------------------------

TEST_F(KartenTest, LadeprogrammZeilen) {
    struct Fall {
        LadeProgrammArt art;
        bool wiederholung;
        Zeilen zeilen;
    };
    // The date is set in all cases, so the first one also shows that without a programme it is
    // left out and the field stays empty.
    const Fall faelle[] = {
        {LadeProgrammArt::Kein_Programm, false, {{"No Program", ""}, {"Repetition:", "no"}}},
        {LadeProgrammArt::Beginnen_am,
         true,
         {{"Start at", "11.03.2026 06:30"}, {"Repetition:", "yes"}}},
        {LadeProgrammArt::Beenden_am,
         false,
         {{"End at", "11.03.2026 06:30"}, {"Repetition:", "no"}}},
        {LadeProgrammArt::Beenden80_am,
         false,
         {{"End80 at", "11.03.2026 06:30"}, {"Repetition:", "no"}}},
    };
    globals::ladeKlimaKonfig->ladenDatumZeit = QDateTime(QDate(2026, 3, 11), QTime(6, 30));
    // An empty callback: nothing here waits for the card to ask for a redraw.
    CardLadenProgrammieren karte({});
    for (const Fall& f : faelle) {
        globals::ladeKlimaKonfig->ladeProgrammArt = f.art;
        globals::ladeKlimaKonfig->wiederholungLadeprogramm = f.wiederholung;
        karte.neuZeichnen();
        EXPECT_EQ(karte.zeilen(), f.zeilen);
    }
    EXPECT_EQ(karte.ueberschrift(), "Program Charging");
    // Without its screen in this build the setup button waits for it.
    EXPECT_FALSE(karte.einrichtenKnopf()->isEnabled());
}

TEST_F(KartenTest, StoppSpeichertProtokolliertUndMeldetSofort) {
    int redraws = 0;
    CardLadenProgrammieren karte([&redraws] { ++redraws; });
    karte.show();
    QTest::mouseClick(karte.stopKnopf(), Qt::LeftButton);
    // The click only starts the work; saving, the evaluation and the dialog come after it, so the
    // checks need this wait.
    hintergrundAbwarten();

    EXPECT_TRUE(globals::ladeKlimaKonfig->stop);
    EXPECT_TRUE(globals::logging->verbindungen.join('\n').contains("Stop Button Pressed"));
    EXPECT_EQ(autoSim->abfragen, 1);  // the evaluation ran
    auto* dialog = offenerDialog(QStringLiteral("alertDialog"));
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->findChild<QLabel*>("titel")->text(), "Command");
    EXPECT_EQ(dialog->findChild<QLabel*>("nachricht")->text(), "Charge Stop Sent");
    // The stop command does not call the callback handed to the card.
    EXPECT_EQ(redraws, 0);

    // The flag was already seen in memory; loading it afresh proves that it was saved too.
    ausDemSpeicher(globals::ladeKlimaKonfig, "ladeKlimaKonfig");
    EXPECT_TRUE(globals::ladeKlimaKonfig->stop);
}

TEST_F(KartenTest, SofortLadenSetztProgrammJetztUndMeldetNachDerAuswertung) {
    // The dialog follows the evaluation: while the car is asked, none is shown.
    QObject tor;
    // Holds the simulated query open until the name of tor changes, which gives the test a moment
    // in which the command is running but not finished.
    autoSim->beimHolen = [&tor]() -> QCoro::Task<> {
        co_await qCoro(&tor, &QObject::objectNameChanged);
    };
    CardLadenProgrammieren karte({});
    karte.show();
    QTest::mouseClick(karte.sofortLadenKnopf(), Qt::LeftButton);
    // Lets the click's work run as far as the held query. It cannot finish yet, so this does not
    // wait for its end.
    QCoreApplication::processEvents();
    EXPECT_EQ(autoSim->abfragen, 1);
    EXPECT_EQ(offenerDialog(QStringLiteral("alertDialog")), nullptr);
    // Meanwhile the button rests, and the command, from wherever it comes,
    // does not run a second time.
    EXPECT_FALSE(karte.sofortLadenKnopf()->isEnabled());
    // Only the running command's own button rests; a stop must stay possible meanwhile.
    EXPECT_TRUE(karte.stopKnopf()->isEnabled());
    const Befehlsausgang zweiter = warte(Programmlauf::aktuell().ladenSofort());
    // A refused command carries an error and converts to false. error() may be read only then, so
    // the test stops here otherwise.
    ASSERT_FALSE(zweiter);
    EXPECT_EQ(zweiter.error().art, Befehlsgrund::Art::beschaeftigt);
    // Still one query: the second command was turned away before it asked the car.
    EXPECT_EQ(autoSim->abfragen, 1);

    // Qt emits objectNameChanged only when the name really changes; the name was empty before, so
    // this sets the held query free.
    tor.setObjectName(QStringLiteral("auf"));
    hintergrundAbwarten();
    EXPECT_TRUE(karte.sofortLadenKnopf()->isEnabled());
    auto* dialog = offenerDialog(QStringLiteral("alertDialog"));
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->findChild<QLabel*>("nachricht")->text(), "Charge Start Sent");
    EXPECT_TRUE(
        globals::logging->verbindungen.join('\n').contains("Charge Immediately Button Pressed"));

    ausDemSpeicher(globals::ladeKlimaKonfig, "ladeKlimaKonfig");
    EXPECT_EQ(globals::ladeKlimaKonfig->ladeProgrammArt, LadeProgrammArt::Beginnen_am);
    // "Charge immediately" is stored as a "Start at" programme whose time is now, which is start()
    // because the tests' clock stands still.
    EXPECT_EQ(globals::ladeKlimaKonfig->ladenDatumZeit, start());
    // The card shows the new programme at its next redraw.
    karte.neuZeichnen();
    EXPECT_EQ(karte.zeilen().first(), (QStringList{"Start at", "10.03.2026 12:00"}));
}

// ----- climate card ----------------------------------------------------------

TEST_F(KartenTest, KlimazustandText) {
    struct Fall {
        const char* hvac;
        int gesendet;
        bool sofort;
        const char* text;
    };
    // A climate state other than "off" reads as on, even "pending", and then the request and the
    // counter do not matter. While it is off, a request with counter 0 is only recorded, and with
    // 2 it reads "Climate Start Sent 2".
    const Fall faelle[] = {
        {"off", 0, false, "off"},
        {"off", 0, true, "Climate Start Recorded"},
        {"off", 2, true, "Climate Start Sent 2"},
        {"on", 3, true, "on"},
        {"pending", 0, false, "on"},
    };
    KlimaStarten karte;
    for (const Fall& f : faelle) {
        globals::autoInfos->hvacStatus.hvacStatus = QString::fromLatin1(f.hvac);
        globals::arbeitsdaten->befehlKlimaStart = f.gesendet;
        globals::ladeKlimaKonfig->klimaSofortStarten = f.sofort;
        EXPECT_EQ(karte.klimaText(), QString::fromLatin1(f.text)) << f.hvac << " " << f.gesendet;
    }
}

TEST_F(KartenTest, KlimakarteZeilen) {
    KlimaStarten karte;
    EXPECT_EQ(karte.ueberschrift(), "Air Conditioning");
    // The first row always has three fields here: without a programme the date is an empty text,
    // so the repetition stays in its place.
    EXPECT_EQ(karte.zeilen(),
              (Zeilen{{"", "Repetition:", "no"}, {"Air Conditioning/Heating:", "off"}}));
    globals::ladeKlimaKonfig->klimaProgramm = KlimaProgramm::Beginnen_am;
    globals::ladeKlimaKonfig->klimaDatumZeit = QDateTime(QDate(2026, 3, 11), QTime(7, 15));
    globals::ladeKlimaKonfig->wiederholungKlimaprogramm = true;
    karte.neuZeichnen();
    EXPECT_EQ(karte.zeilen().first(), (QStringList{"11.03.2026 07:15", "Repetition:", "yes"}));
}

TEST_F(KartenTest, KlimaSofortStartSpeichertVorDerAuswertung) {
    KlimaStarten karte;
    karte.show();
    QTest::mouseClick(karte.sofortStartenKnopf(), Qt::LeftButton);
    hintergrundAbwarten();
    // The dialog tells what the car's cloud answered, after the evaluation.
    auto* dialog = offenerDialog(QStringLiteral("alertDialog"));
    ASSERT_NE(dialog, nullptr);
    // No language is chosen in this test, yet title and message are expected in German, unlike in
    // the dialogs of the charge card.
    EXPECT_EQ(dialog->findChild<QLabel*>("titel")->text(), "Befehl");
    EXPECT_EQ(dialog->findChild<QLabel*>("nachricht")->text(), "Klima Starten wurde gesendet");

    // The evaluation reloaded the record and still saw the request.
    EXPECT_TRUE(globals::ladeKlimaKonfig->klimaSofortStarten);
    // One query shows that the evaluation really ran, so the request above was still set after it
    // and not merely before.
    EXPECT_EQ(autoSim->abfragen, 1);
    EXPECT_TRUE(
        globals::logging->verbindungen.join('\n').contains("Klima sofort Start Button gedrückt"));
    ausDemSpeicher(globals::ladeKlimaKonfig, "ladeKlimaKonfig");
    EXPECT_TRUE(globals::ladeKlimaKonfig->klimaSofortStarten);
}

// ----- statistics card -------------------------------------------------------

TEST_F(KartenTest, StatistikkarteZeilen) {
    Statistik& s = *globals::statistik;
    Fahrt f = Fahrt::create();
    // The date of this entry, the only trip in the list, appears in the subtitle as the time of
    // the last charge.
    f.datum = QDateTime(QDate(2024, 3, 5), QTime(18, 4));
    s.fahrtListe = {f};
    s.gefahreneKmSeitLetzterLadung = 42;
    // Shown with two decimals, here as 5.36.
    s.verbrauchSeitLetzterLadung = 5.355;
    s.durchschnittsVerbrauchAktuelleLadung100km = std::nan("");
    s.kmStandLetzteLadung = 12000;
    s.akkustandNachLadenBendet = 80;
    sprache(QStringLiteral("fr"));  // fixed German texts in every language

    CardStatistik karte;
    EXPECT_EQ(karte.ueberschrift(), "Statistik");
    EXPECT_EQ(karte.findChild<QLabel*>("untertitel")->text(),
              "Seit letzter Ladung vom 05.03.2024 18:04");
    EXPECT_EQ(karte.zeilen(), (Zeilen{{"Gefahrene km", "42"},
                                      {"Verbrauch in KW:", "5.36"},
                                      {"KW/100km", "NaN"},
                                      {"KmStand letzte Ladung", "12000"},
                                      {"Akkustand letzte Ladung", "80"}}));
}

// Before the car's first report the records hold defaults (0 %, plug 0,
// "now"); none of them shows as if the car had sent it.
TEST_F(KartenTest, VorDemErstenBerichtZeigtKeinVorgabewertAlsMesswert) {
    // Takes back the report time that SetUp wrote, so the battery record is again that of a car
    // that has not reported.
    batterie() = BatteryStatus::create();
    LadeKlimaKonfig& k = *globals::ladeKlimaKonfig;
    k.letzteAbfrage = start();
    k.letzterKontakt = start();
    CardDatenanzeige daten;
    CardAkkuanzeige akku;
    // The plug row keeps its three fields, with an empty text in place of the raw number.
    EXPECT_EQ(daten.zeilen(), (Zeilen{{"Last DS Query:", "—"},
                                      {"Last DS Contact:", "—"},
                                      {"Last Change", "—"},
                                      {"Plug:", "—", ""},
                                      {"Charging Status", "—"}}));
    EXPECT_EQ(akku.balken()->text(), "—");
    EXPECT_EQ(
        akku.zeilen(),
        (Zeilen{{"Full in", "—", "—"}, {"Up to 80%", "—", "—"}, {"Range", "—"}, {"Mileage", "—"}}));

    // A query that failed was made: its time is a fact, the car's values are not.
    globals::arbeitsdaten->batteryHoleFehler = true;
    // The mileage is not part of the battery record, so it shows as soon as it is there, although
    // the battery report is still missing.
    globals::autoInfos->cockpit.totalMileage = 12345;
    daten.neuZeichnen();
    akku.neuZeichnen();
    EXPECT_EQ(daten.zeilen()[0], (QStringList{"Last DS Query:", "10.03.2026 12:00"}));
    EXPECT_EQ(daten.zeilen()[1], (QStringList{"Last DS Contact:", "—"}));
    EXPECT_EQ(akku.zeilen()[3], (QStringList{"Mileage", "12345 km"}));

    // The first report: everything it brought shows.
    batterie().timestamp = start().addSecs(-60);
    // The default level on purpose: the report's time decides whether a value shows, not the
    // value, so 0 now reads "0%" where the dash stood.
    batterie().batteryLevel = 0;
    daten.neuZeichnen();
    akku.neuZeichnen();
    EXPECT_EQ(akku.balken()->text(), "0%");
    EXPECT_EQ(daten.zeilen()[1], (QStringList{"Last DS Contact:", "10.03.2026 12:00"}));
    // Plug 0 is likewise a real answer once a report exists, and its raw number appears again.
    EXPECT_EQ(daten.zeilen()[3], (QStringList{"Plug:", "Not Connected", "0"}));
}

TEST_F(KartenTest, StatistikkarteZeigtKeineUndefinierteZahl) {
    struct Fall {
        const char* name;
        // 0 stands for no charge recorded yet; then all five values are dashes, whatever the other
        // fields hold.
        int kmStandLetzteLadung;
        int gefahren;
        double verbrauch;
        Zeilen zeilen;
        const char* untertitel;
    };
    // A value that makes no sense is replaced by a dash on its own: a negative distance hides the
    // distance, a negative consumption hides the consumption, and either hides the average. With 0
    // km driven, distance and consumption are shown as 0, but there is no average.
    const Fall faelle[] = {
        // No charge yet: the odometer counted from 0 and the level from 0 %.
        {"no charge yet",
         0,
         12000,
         -13.4,
         {{"Gefahrene km", "—"},
          {"Verbrauch in KW:", "—"},
          {"KW/100km", "—"},
          {"KmStand letzte Ladung", "—"},
          {"Akkustand letzte Ladung", "—"}},
         "No charge recorded yet"},
        {"odometer below the stored one",
         12000,
         -500,
         2.68,
         {{"Gefahrene km", "—"},
          {"Verbrauch in KW:", "2.68"},
          {"KW/100km", "—"},
          {"KmStand letzte Ladung", "12000"},
          {"Akkustand letzte Ladung", "80"}},
         "Seit letzter Ladung vom 05.03.2024 18:04"},
        {"not driven since",
         12000,
         0,
         0.0,
         {{"Gefahrene km", "0"},
          {"Verbrauch in KW:", "0.00"},
          {"KW/100km", "—"},
          {"KmStand letzte Ladung", "12000"},
          {"Akkustand letzte Ladung", "80"}},
         "Seit letzter Ladung vom 05.03.2024 18:04"},
        {"level above the charge's end",
         12000,
         30,
         -1.34,
         {{"Gefahrene km", "30"},
          {"Verbrauch in KW:", "—"},
          {"KW/100km", "—"},
          {"KmStand letzte Ladung", "12000"},
          {"Akkustand letzte Ladung", "80"}},
         "Seit letzter Ladung vom 05.03.2024 18:04"},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        Statistik s = Statistik::create();
        // front() relies on Statistik::create() supplying a list with at least one trip.
        s.fahrtListe.front().datum = QDateTime(QDate(2024, 3, 5), QTime(18, 4));
        s.kmStandLetzteLadung = f.kmStandLetzteLadung;
        s.akkustandNachLadenBendet = f.kmStandLetzteLadung > 0 ? 80 : 0;
        s.gefahreneKmSeitLetzterLadung = f.gefahren;
        s.verbrauchSeitLetzterLadung = f.verbrauch;
        // Worked out from the other two fields, so the cases carry matching averages: 2.68 over
        // -500 km gives -0.536, which must not show. The test for 0 avoids a division by zero; its
        // 0.0 must not show either.
        s.durchschnittsVerbrauchAktuelleLadung100km =
            f.gefahren != 0 ? f.verbrauch / f.gefahren * 100 : 0.0;
        // The record is replaced before the card is built, and each case gets a card of its own,
        // so nothing is left over from the case before.
        globals::statistik.set(std::move(s));
        CardStatistik karte;
        EXPECT_EQ(karte.zeilen(), f.zeilen);
        EXPECT_EQ(karte.findChild<QLabel*>("untertitel")->text(), f.untertitel);
    }
}

// ----- cloud contact card ----------------------------------------------------

TEST_F(KartenTest, KontaktModusAnAusUndPause) {
    CardDaciaServerAbfrage karte;
    karte.show();
    // Collects the texts of all the buttons marked as chosen, not just the first, so a comparison
    // with one text also proves that the other two are not marked.
    auto gewaehlt = [&karte] {
        QStringList liste;
        for (QPushButton* k :
             {karte.anKnopf(), karte.ausKnopf(), static_cast<QPushButton*>(karte.pauseKnopf())}) {
            // The choice is kept as a dynamic property of the button; an unset one reads as false.
            if (k->property("gewaehlt").toBool()) {
                liste.append(k->text());
            }
        }
        return liste;
    };
    EXPECT_EQ(gewaehlt(), QStringList{"An"});
    EXPECT_TRUE(karte.zeilen().isEmpty());

    QTest::mouseClick(karte.ausKnopf(), Qt::LeftButton);
    hintergrundAbwarten();
    // No redraw is asked for here: the card marks the new choice itself after the click.
    EXPECT_EQ(gewaehlt(), QStringList{"Aus"});
    ausDemSpeicher(globals::config, "config");
    EXPECT_EQ(globals::config->daciaKontaktMode, DaciaKontaktMode::Aus);

    QTest::mouseClick(karte.pauseKnopf(), Qt::LeftButton);
    hintergrundAbwarten();
    EXPECT_EQ(gewaehlt(), QStringList{"3 Std. Aus"});
    // Three hours from 12:00. The row exists only during a pause, as the empty lists before and
    // after it show.
    EXPECT_EQ(karte.zeilen(), (Zeilen{{"Ausgeschaltet bis:", "10.03.2026 15:00"}}));
    ausDemSpeicher(globals::config, "config");
    EXPECT_EQ(globals::config->daciaKontaktMode, DaciaKontaktMode::Stunden);
    EXPECT_EQ(globals::config->daciaAbfrageAusBis, start().addSecs(3 * 3600));

    // "An" ends the pause at once and leaves its end as it was.
    QTest::mouseClick(karte.anKnopf(), Qt::LeftButton);
    hintergrundAbwarten();
    EXPECT_EQ(gewaehlt(), QStringList{"An"});
    EXPECT_TRUE(karte.zeilen().isEmpty());
    ausDemSpeicher(globals::config, "config");
    EXPECT_EQ(globals::config->daciaKontaktMode, DaciaKontaktMode::An);
    // The end of the pause is still stored although its row is gone, so the mode decides whether
    // the pause counts and not this time.
    EXPECT_EQ(globals::config->daciaAbfrageAusBis, start().addSecs(3 * 3600));
}

TEST_F(KartenTest, StundenDialog) {
    struct Fall {
        const char* eingabe;
        bool ok;
        int stunden;
        const char* knopf;
    };
    // An empty field confirmed with OK becomes 1 hour, while a typed 0 is kept as 0. The cancelled
    // 7 leaves the 3 set at the start of the round.
    const Fall faelle[] = {
        {"5", true, 5, "5 Std. Aus"},
        {"", true, 1, "1 Std. Aus"},
        {"0", true, 0, "0 Std. Aus"},
        {"7", false, 3, "3 Std. Aus"},  // "Abbrechen" changes nothing
    };
    for (const Fall& f : faelle) {
        // Each round starts from 3 again and saves it, so the cancelled case reads back a known
        // value and not the one the round before stored.
        globals::config->daciaAbfrageAusStd = 3;
        ::warte(speicherDaten(Schluessel::config));
        CardDaciaServerAbfrage karte;
        karte.show();
        // The long press of a touch screen is the context menu gesture on the desktop.
        QContextMenuEvent geste(QContextMenuEvent::Mouse, QPoint(5, 5),
                                karte.pauseKnopf()->mapToGlobal(QPoint(5, 5)));
        // sendEvent delivers before it returns, so the event may live on the stack.
        QApplication::sendEvent(karte.pauseKnopf(), &geste);
        auto* dialog = offenerDialog<StundenDialog>(QStringLiteral("stundenDialog"));
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->feld()->text(), "3");

        // The field opens filled with the current hours; without clearing it the typed digits
        // would join the 3.
        dialog->feld()->clear();
        // A letter and a minus are typed after the digits, to be dropped by the field.
        QTest::keyClicks(dialog->feld(), QString::fromLatin1(f.eingabe) + "x-");
        EXPECT_EQ(dialog->feld()->text(), QString::fromLatin1(f.eingabe));  // digits only
        QTest::mouseClick(f.ok ? dialog->okKnopf() : dialog->abbrechenKnopf(), Qt::LeftButton);
        hintergrundAbwarten();

        EXPECT_EQ(offenerDialog(QStringLiteral("stundenDialog")), nullptr);
        EXPECT_EQ(karte.pauseKnopf()->text(), QString::fromLatin1(f.knopf));
        // "OK" does not start a pause.
        EXPECT_EQ(globals::config->daciaKontaktMode, DaciaKontaktMode::An);
        ausDemSpeicher(globals::config, "config");
        // Read back after the slot was emptied, so this proves that OK saved the new hours and
        // that cancelling left the stored 3 alone.
        EXPECT_EQ(globals::config->daciaAbfrageAusStd, f.stunden) << f.eingabe;
    }
}

}  // namespace
