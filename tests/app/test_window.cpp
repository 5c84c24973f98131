/*
 * Drives the real application window and checks what its widgets show. A test sets the shared
 * globals (configuration, login, car data), has the application built, then clicks, types or calls
 * it directly and reads titles, cards and dialogs back. Coroutines that wait for the user or the
 * cloud are started without waiting, so the test can answer them; their results are read once the
 * background work has run. Several tests change the battery level behind the window's back and
 * take the battery bar's text as proof that a redraw did or did not happen.
 */
#include <qcoro/qcorosignal.h>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <stdexcept>

#include "cards/card_akkuanzeige.h"
#include "cards/card_datenanzeige.h"
#include "cards/card_ladenprogrammieren.h"
#include "fenstermitauto.h"
#include "kit/bildschirm.h"
#include "kit/dialoge.h"
#include "kit/ladescreen_service.h"
#include "kit/navigator.h"
#include "kit/titelleiste.h"
#include "kit/wartanzeige.h"
#include "l10n/localization_extension.h"
#include "oberflaeche.h"
#include "shell/ereignisverteiler.h"
#include "shell/myapp.h"
#include "shell/myhomepage.h"
#include "shell/sprachwahl.h"
#include "shell/start.h"
#include "store/ladedaten.h"
#include "store/speicherdaten.h"

// GoogleTest finds this printer by argument-dependent lookup, so it has to stay in the global
// namespace where QString lives; with it a failed comparison shows readable text.
void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace {

// Tests that need another language, login or car state change the globals before they call baue(),
// because the window is built from them.
class FensterTest : public OberflaechenTest {
  protected:
    void SetUp() override {
        OberflaechenTest::SetUp();
        // The expected headings, such as "Data" and "Battery Level", are the English ones.
        // Language tests overwrite this value before building the application.
        globals::config->sprache = QStringLiteral("en");
        // The car has reported once: its values show as received.
        globals::autoInfos->batteryStatus.timestamp = start().addSecs(-20 * 60);
    }
    // The application object as start-up builds it, shown.
    std::unique_ptr<MyApp> baue() {
        auto app = std::make_unique<MyApp>();
        app->fenster()->show();
        // Shortcuts such as Escape act in the active window only.
        app->fenster()->activateWindow();
        // EXPECT and not ASSERT, because ASSERT needs a function that returns void. If the window
        // does not become active in time, the test is marked as failed but still gets its
        // application object.
        EXPECT_TRUE(QTest::qWaitForWindowActive(app->fenster()));
        return app;
    }
    // Relies on the data card being the first of the home screen's cards.
    static QString datenUeberschrift(const MyApp& app) {
        return app.home()->karten().first()->ueberschrift();
    }
    // The cast is unchecked, so it is valid only while the battery card stands at index 1.
    // Changing the order of the cards means changing this index as well.
    static QString balken(const MyApp& app) {
        return static_cast<CardAkkuanzeige*>(app.home()->karten()[1])->balken()->text();
    }
};

// A screen that reports what the test tells it.
class Probe : public Bildschirm {
  public:
    // Shared by all tests in the process, so a test that reads the counter has to set it to 0
    // first.
    static inline int gebaut = 0;
    Probe() { ++gebaut; }
};

// Covers the kinds of input one by one: supported codes map to themselves, "mo" becomes "ro",
// unsupported or empty codes fall back to "en", and upper case or a region is reduced to the plain
// code, as in "de_AT" to "de".
TEST_F(FensterTest, SpracheAufloesen) {
    const std::pair<const char*, const char*> faelle[] = {
        {"de", "de"}, {"en", "en"}, {"pl", "pl"}, {"fr", "fr"}, {"es", "es"},    {"ro", "ro"},
        {"mo", "ro"}, {"it", "en"}, {"", "en"},   {"DE", "de"}, {"de_AT", "de"}, {"xx", "en"},
    };
    for (const auto& [angefragt, ergebnis] : faelle) {
        EXPECT_EQ(sprachwahl::aufloesen(QString::fromLatin1(angefragt)),
                  QString::fromLatin1(ergebnis))
            << angefragt;
    }
}

TEST_F(FensterTest, ItalienischGibtEnglischMoldauischRumaenisch) {
    globals::config->sprache = QStringLiteral("it");
    {
        // This application lives only until the end of the block, so it is gone before the setting
        // changes and the second one is built.
        auto app = baue();
        EXPECT_EQ(app->sprache(), "en");
        EXPECT_EQ(datenUeberschrift(*app), "Data");
        EXPECT_EQ(LocalizationExtension::sp(app->home()).localeName(), "en");
    }
    globals::config->sprache = QStringLiteral("mo");
    auto app = baue();
    EXPECT_EQ(app->sprache(), "ro");
    EXPECT_EQ(LocalizationExtension::sp(app->home()).localeName(), "ro");
    EXPECT_EQ(LocalizationExtension::sp(app->home()).delete_(), "Șterge");
}

// Without a login name the title is a fixed German prompt in all three languages tried. Once a
// name is set, the title is the application name with the version from globals::appVersion.
TEST_F(FensterTest, TitelMitPlatzhalterAnmeldungInJederSprache) {
    globals::appVersion = QStringLiteral("1.2.3");
    for (const char* code : {"de", "en", "ro"}) {
        globals::config->sprache = QString::fromLatin1(code);
        auto app = baue();
        EXPECT_EQ(app->home()->title(), "Dacia-Anmeldedaten eingeben");
        EXPECT_EQ(app->home()->titelleiste()->titel(), "Dacia-Anmeldedaten eingeben");
    }
    // The language is still "ro" from the last pass of the loop; only the login name changes, so
    // it alone accounts for the new title.
    globals::daciaAnmeldedaten->daciaName = QStringLiteral("ich@example.org");
    auto app = baue();
    EXPECT_EQ(app->home()->title(), "Kelvaro 1.2.3");
    EXPECT_EQ(app->fenster()->windowTitle(), "Kelvaro 1.2.3");
}

// Pins down the order of the cards, which other tests depend on when they take index 0 for the
// data, 1 for the battery and 2 for the charging program.
TEST_F(FensterTest, FensterGroesseUndSechsKarten) {
    auto app = baue();
    EXPECT_EQ(app->fenster()->minimumWidth(), 400);
    EXPECT_EQ(app->home()->karten().size(), 6);
    const QStringList ueberschriften = [&app] {
        QStringList l;
        for (const Karte* k : app->home()->karten()) {
            l.append(k->ueberschrift());
        }
        return l;
    }();
    EXPECT_EQ(ueberschriften,
              (QStringList{"Data", "Battery Level", "Program Charging", "Air Conditioning",
                           "Statistik", "Dacia-Server Kontakt"}));
    EXPECT_FALSE(app->home()->aktualisierenKnopf()->toolTip().isEmpty());
    EXPECT_FALSE(app->home()->menueKnopf()->toolTip().isEmpty());
}

// At 400 pixels the cards share one left edge. At 1280 the second card stands to the right of the
// first, and the third returns to the left edge beneath it.
TEST_F(FensterTest, EineSpalteSchmalZweiBreit) {
    auto app = baue();
    const QList<Karte*>& karten = app->home()->karten();
    app->fenster()->resize(400, 900);
    // A resize reaches the layout through the event loop, so positions read before this call could
    // still be the old ones.
    QCoreApplication::processEvents();
    EXPECT_GE(karten[0]->width(), 360);
    EXPECT_EQ(karten[1]->x(), karten[0]->x());
    app->fenster()->resize(1280, 1024);
    QCoreApplication::processEvents();
    EXPECT_GT(karten[1]->x(), karten[0]->x() + karten[0]->width());
    EXPECT_EQ(karten[2]->x(), karten[0]->x());
}

// Checks that push() suspends until the screen closes and then returns the value given to
// schliessen(), and that a fresh screen is built for a route on each push.
TEST_F(FensterTest, NavigatorOeffnetNeuUndLiefertDasErgebnis) {
    auto app = baue();
    Navigator& nav = *app->navigator();
    Probe::gebaut = 0;
    nav.registriere(QStringLiteral("/Probe"), [] { return new Probe; });

    for (const QVariant& erwartet : {QVariant(true), QVariant(QStringLiteral("x"))}) {
        std::optional<QVariant> ergebnis;
        // The lambda takes its references as parameters and captures nothing. The closure is a
        // temporary that dies at the end of this statement, while parameters live on in the
        // coroutine frame. The variables referred to must outlast the coroutine.
        ohneWarten([](Navigator& n, std::optional<QVariant>& e) -> QCoro::Task<> {
            e = co_await n.push(QStringLiteral("/Probe"));
        }(nav, ergebnis));
        ASSERT_NE(nav.oben(), nullptr);
        EXPECT_EQ(nav.currentWidget(), nav.oben());
        // Still empty, so the coroutine is suspended in push() and has not returned early with
        // some default.
        EXPECT_FALSE(ergebnis.has_value());
        nav.oben()->schliessen(erwartet);
        hintergrundAbwarten();
        EXPECT_EQ(ergebnis, erwartet);
        EXPECT_EQ(nav.oben(), nullptr);
        EXPECT_EQ(nav.currentWidget(), app->home());
    }
    // One construction for each of the two passes; a screen kept for reuse would have left the
    // count at 1.
    EXPECT_EQ(Probe::gebaut, 2);

    // Escape is the way back; it closes with no result.
    std::optional<QVariant> ergebnis;
    ohneWarten([](Navigator& n, std::optional<QVariant>& e) -> QCoro::Task<> {
        e = co_await n.push(QStringLiteral("/Probe"));
    }(nav, ergebnis));
    QTest::keyClick(nav.oben(), Qt::Key_Escape);
    hintergrundAbwarten();
    // The two layers mean different things: has_value() says that push() returned, while an
    // invalid QVariant inside says that the screen closed without a result.
    ASSERT_TRUE(ergebnis.has_value());
    EXPECT_FALSE(ergebnis->isValid());

    // An unknown route opens nothing.
    EXPECT_FALSE(warte(nav.push(QStringLiteral("/Unbekannt"))).isValid());
    // Only the home screen is left, so the screens closed above were removed and the unknown route
    // added none.
    EXPECT_EQ(nav.count(), 1);
}

TEST_F(FensterTest, MenueZeigtNurVorhandeneBildschirmeUndDieSprachen) {
    auto app = baue();
    // Reads the actions anew on each call, since baueMenue() changes the menu between the two
    // uses. The data strings are compared because they identify an entry regardless of the display
    // language.
    auto texte = [&app] {
        QStringList l;
        for (const QAction* a : app->home()->menue()->actions()) {
            l.append(a->data().toString());
        }
        return l;
    };
    const qsizetype sprachzeile = texte().indexOf("language");
    // indexOf() gives -1 for a missing entry, which must not be used as an index below, hence a
    // fatal check.
    ASSERT_GE(sprachzeile, 0);
    QStringList sprachen;
    for (const QAction* a : app->home()->menue()->actions()[sprachzeile]->menu()->actions()) {
        sprachen.append(a->text() + "=" + a->data().toString());
    }
    EXPECT_EQ(sprachen, (QStringList{"English=en", "Deutsch=de", "Polski=pl", "Français=fr",
                                     "Español=es", "Română=ro"}));

    // With every screen present, every entry shows, in the menu's order.
    for (const char* route :
         {"/FormConfig", "/FormServerConfig", "/FormDaciaAnmeldedaten", "/FormMqtt", "/FormInfos",
          "/FormPayPal", "/FahrtTabelle", "/FormHilfe"}) {
        // Registers a Probe only where no screen exists yet, so routes already provided by the
        // application keep their own.
        if (!app->navigator()->hatRoute(QString::fromLatin1(route))) {
            app->navigator()->registriere(QString::fromLatin1(route), [] { return new Probe; });
        }
    }
    // The entries depend on the registered routes, so the menu is rebuilt before it is read again.
    app->home()->baueMenue();
    EXPECT_EQ(texte(),
              (QStringList{"Konfiguration", "Konfiguration-Server", "DaciaAnmeldedaten", "MQTT",
                           "Log", "Cappuccino", "Statistik", "language", "Hilfe"}));
    // The data of this entry is "Konfiguration", yet its visible text follows the English setting.
    EXPECT_EQ(app->home()->menue()->actions().first()->text(), "Configuration");
}

// With the bar at 0% at first, "Log" leaves it there although the level is now 10. "Konfiguration"
// raises the level to 20, and closing that screen makes the bar show it.
TEST_F(FensterTest, NurDieEinstellungenZeichnenBeimSchliessenNeu) {
    auto app = baue();
    app->navigator()->registriere(QStringLiteral("/FormConfig"), [] { return new Probe; });
    app->navigator()->registriere(QStringLiteral("/FormInfos"), [] { return new Probe; });
    for (const auto& [wert, neu] : {std::pair{"Log", false}, std::pair{"Konfiguration", true}}) {
        globals::autoInfos->batteryStatus.batteryLevel += 10;
        // Taken after the level was raised: the bar still holds the text of the last drawing, so a
        // later difference can come only from a redraw.
        const QString vorher = balken(*app);
        app->home()->menueGewaehlt(QString::fromLatin1(wert));
        ASSERT_NE(app->navigator()->oben(), nullptr);
        app->navigator()->oben()->schliessen();
        hintergrundAbwarten();
        EXPECT_EQ(balken(*app) != vorher, neu) << wert;
    }
}

TEST_F(FensterTest, EinrichtenOeffnetDasProgrammUndZeichnetNachDemSpeichernNeu) {
    auto app = baue();
    // Index 2 is the charging program card; the unchecked cast depends on that order.
    auto* karte = static_cast<CardLadenProgrammieren*>(app->home()->karten()[2]);
    app->navigator()->registriere(QStringLiteral("/FormLadeprogramm"), [] { return new Probe; });
    ASSERT_TRUE(karte->einrichtenKnopf()->isEnabled());

    // The value passed to schliessen() tells the home screen whether something was saved. After
    // false the bar keeps its old text, after true it shows the level raised in both passes.
    for (const bool gespeichert : {false, true}) {
        globals::autoInfos->batteryStatus.batteryLevel += 10;
        const QString vorher = balken(*app);
        QTest::mouseClick(karte->einrichtenKnopf(), Qt::LeftButton);
        ASSERT_NE(app->navigator()->oben(), nullptr);
        app->navigator()->oben()->schliessen(gespeichert);
        hintergrundAbwarten();
        EXPECT_EQ(balken(*app) != vorher, gespeichert);
    }
}

TEST_F(FensterTest, SprachwechselSpeichertUndStartetNeuDieOberflaecheBleibt) {
    auto app = baue();
    int neustarts = 0;
    // Puts a counter in place of the restart, so the test can see the request without the process
    // being restarted.
    app->home()->setzeNeustart([&neustarts] { ++neustarts; });
    warte(app->home()->spracheWaehlen(QStringLiteral("de")));
    EXPECT_EQ(neustarts, 1);
    // The running window stays English although "de" was chosen, and the refresh below does not
    // switch it either.
    EXPECT_EQ(datenUeberschrift(*app), "Data");
    app->home()->refreshHome();
    EXPECT_EQ(datenUeberschrift(*app), "Data");
    // Dropping the object in memory forces the next step to read the stored configuration, which
    // proves that the choice was saved.
    globals::config.reset();
    warte(ladeDaten(Schluessel::config));
    EXPECT_EQ(globals::config->sprache, "de");
}

TEST_F(FensterTest, HinweisDialogKehrtSofortZurueck) {
    auto app = baue();
    // The call returns while the dialog is still open, so the test can inspect and operate it
    // directly.
    QDialog* dialog = showAlertDialog(app->home(), QStringLiteral("Titel"), QStringLiteral("Text"));
    ASSERT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
    EXPECT_EQ(dialog->findChild<QLabel*>("titel")->text(), "Titel");
    EXPECT_EQ(dialog->findChild<QLabel*>("nachricht")->text(), "Text");
    auto* ok = dialog->findChild<QPushButton*>();
    EXPECT_EQ(ok->text(), "ok");
    QTest::mouseClick(ok, Qt::LeftButton);
    hintergrundAbwarten();
    // The search goes by name and not through the earlier pointer, which need not be valid once
    // the dialog has closed.
    EXPECT_EQ(offenerDialog(QStringLiteral("alertDialog")), nullptr);

    showAlertDialog(app->home(), QStringLiteral("Titel"), QStringLiteral("Text"));
    QTest::keyClick(offenerDialog(QStringLiteral("alertDialog")), Qt::Key_Escape);
    hintergrundAbwarten();
    EXPECT_EQ(offenerDialog(QStringLiteral("alertDialog")), nullptr);
}

// Only the "ja" button gives true; "nein" and Escape both give false. The texts expected here are
// German although the application runs in English.
TEST_F(FensterTest, BestaetigungNurMitJa) {
    auto app = baue();
    enum class Weg { Ja, Nein, Escape };
    for (const auto& [weg, erwartet] :
         {std::pair{Weg::Ja, true}, std::pair{Weg::Nein, false}, std::pair{Weg::Escape, false}}) {
        // The optional separates "not answered yet" from the answer false, which a plain bool
        // could not do.
        std::optional<bool> antwort;
        ohneWarten([](QWidget* w, std::optional<bool>& a) -> QCoro::Task<> {
            a = co_await showConfirmationDialog(w);
        }(app->home(), antwort));
        auto* dialog = offenerDialog(QStringLiteral("confirmationDialog"));
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->findChild<QLabel*>("titel")->text(), "Frage");
        EXPECT_EQ(dialog->findChild<QLabel*>("nachricht")->text(), "Alles Löschen?");
        EXPECT_FALSE(antwort.has_value());  // the event loop ran on meanwhile
        if (weg == Weg::Escape) {
            QTest::keyClick(dialog, Qt::Key_Escape);
        } else {
            QTest::mouseClick(dialog->findChild<QPushButton*>(weg == Weg::Ja ? "ja" : "nein"),
                              Qt::LeftButton);
        }
        hintergrundAbwarten();
        EXPECT_EQ(antwort, erwartet);
    }
}

TEST_F(FensterTest, LadescreenSchliesstAuchNachEinemFehler) {
    auto app = baue();
    QWidget* home = app->home();
    // The exception leaves the block while the overlay is up, so the count can drop to 0 only
    // through the destructor of Ladescreen.
    try {
        Ladescreen overlay(home);
        EXPECT_EQ(LadescreenService::anzahl(home), 1);
        throw std::runtime_error("Cloud weg");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(LadescreenService::anzahl(home), 0);

    // Starts are counted: two starts need two stops, and the count goes 2, 1, 0. An inner
    // operation that ends does not take the overlay away from an outer one.
    LadescreenService::startLadescreen(home);
    LadescreenService::startLadescreen(home);
    EXPECT_EQ(LadescreenService::anzahl(home), 2);
    LadescreenService::stopLadescreen(home);
    EXPECT_EQ(LadescreenService::anzahl(home), 1);
    LadescreenService::stopLadescreen(home);
    EXPECT_EQ(LadescreenService::anzahl(home), 0);
}

TEST_F(FensterTest, AktualisierenMitFehlerSchliesstDenLadescreenUndZeichnetNeu) {
    auto app = baue();
    // Serves as a gate. The simulated query waits for this object's name to change, so the test
    // decides when the cloud answers.
    QObject tor;
    // The coroutine reads its capture through the closure, so beimHolen must keep the lambda until
    // the query has ended.
    autoSim->beimHolen = [&tor]() -> QCoro::Task<> {
        co_await qCoro(&tor, &QObject::objectNameChanged);
        // Changed before the throw, so the 64% expected at the end shows that a failed refresh
        // redraws the cards too.
        globals::autoInfos->batteryStatus.batteryLevel = 64;
        throw std::runtime_error("Verbindung abgebrochen");
    };
    QTest::mouseClick(app->home()->aktualisierenKnopf(), Qt::LeftButton);
    QCoreApplication::processEvents();
    // The button rests while the run waits: a second run cannot start.
    EXPECT_FALSE(app->home()->aktualisierenKnopf()->isEnabled());
    // Neither a click on the disabled button nor the action behind the refresh may start a second
    // query; the count stays at 1.
    QTest::mouseClick(app->home()->aktualisierenKnopf(), Qt::LeftButton);
    app->home()->aktualisierenAktion()->trigger();
    EXPECT_EQ(autoSim->abfragen, 1);

    // Opens the gate. The signal is emitted because the name really changes, from empty to "auf";
    // setting the same name again would emit nothing.
    tor.setObjectName(QStringLiteral("auf"));
    hintergrundAbwarten();
    EXPECT_EQ(LadescreenService::anzahl(app->home()), 0);
    EXPECT_TRUE(app->home()->aktualisierenKnopf()->isEnabled());
    EXPECT_TRUE(app->home()->wartanzeige()->zeilen().isEmpty());
    EXPECT_EQ(balken(*app), "64%");
}

TEST_F(FensterTest, AktualisierenSetztDenKnopfmerkerUndProtokolliertNurGenau) {
    for (const bool genau : {true, false}) {
        // The flag is set in memory and also stored, so a reload from the store yields the same
        // value.
        globals::config->logGenau = genau;
        ::warte(speicherDaten(Schluessel::config));
        globals::logging->verbindungen.clear();
        ::warte(speicherDaten(Schluessel::logging));
        auto app = baue();
        warte(app->home()->aktualisieren());
        EXPECT_EQ(globals::logging->verbindungen.join('\n').contains("Foreground Button"), genau);
        EXPECT_EQ(LadescreenService::anzahl(app->home()), 0);
        // Reading the record back from the store shows that the button flag was saved, with
        // detailed logging on as well as off.
        globals::ladeKlimaKonfig.reset();
        warte(ladeDaten(Schluessel::ladeKlimaKonfig));
        EXPECT_TRUE(globals::ladeKlimaKonfig->buttonHoleAutoDaten);
    }
}

TEST_F(FensterTest, FensterErscheintVorDerErstenAntwortDerCloud) {
    // The cloud answers only when the test opens the gate, long after the window shows.
    QObject tor;
    autoSim->beimHolen = [&tor]() -> QCoro::Task<> {
        co_await qCoro(&tor, &QObject::objectNameChanged);
        globals::autoInfos->batteryStatus.batteryLevel = 71;
        globals::autoInfos->batteryStatus.timestamp = start();
    };
    // What the store holds shows at once, the login in the title included.
    globals::daciaAnmeldedaten->daciaName = QStringLiteral("ich@example.org");
    globals::ladeKlimaKonfig->ladeProgrammArt = LadeProgrammArt::Beenden_am;
    ::warte(speicherDaten(Schluessel::config));
    ::warte(speicherDaten(Schluessel::daciaAnmeldedaten));
    ::warte(speicherDaten(Schluessel::ladeKlimaKonfig));
    // Both records now exist only in the store, so the title and the charging program seen later
    // must have been loaded during start-up.
    globals::daciaAnmeldedaten.reset();
    globals::ladeKlimaKonfig.reset();

    // Declared before the application and therefore destroyed after it, so the application does
    // not outlive the run it was started with.
    Programmlauf lauf(QStringLiteral("1.0.0"), dir.path());
    std::unique_ptr<MyApp> app;
    ohneWarten(starteAnwendung(app, lauf));
    // The pointer is empty until start-up has built the application, hence the null check before
    // the window is asked.
    bisDass([&app] { return app && app->fenster()->isVisible(); });
    ASSERT_TRUE(app);
    EXPECT_TRUE(app->fenster()->isVisible());
    // The first evaluation starts once the window is on screen, and waits for the car.
    bisDass([this] { return autoSim->abfragen > 0; });
    EXPECT_EQ(autoSim->abfragen, 1);
    // After a short grace the overlay gives way to the busy indicator: the
    // window is free while the wait goes on, but for a second refresh.
    bisDass([&app] { return !app->home()->wartanzeige()->zeilen().isEmpty(); });
    EXPECT_EQ(LadescreenService::anzahl(app->home()), 0);
    EXPECT_TRUE(
        app->home()->wartanzeige()->zeilen().first().startsWith("Waiting for the cloud login · "));
    EXPECT_FALSE(app->home()->aktualisierenKnopf()->isEnabled());
    EXPECT_EQ(balken(*app), "—") << "nothing received yet";
    EXPECT_EQ(app->home()->title(), "Kelvaro 1.0.0");
    // "End at" belongs to the stored program kind Beenden_am, so the card shows stored data while
    // the cloud is still silent.
    EXPECT_EQ(app->home()->karten()[2]->zeilen().first().first(), "End at");

    tor.setObjectName(QStringLiteral("auf"));
    hintergrundAbwarten();
    EXPECT_EQ(LadescreenService::anzahl(app->home()), 0);
    EXPECT_TRUE(app->home()->wartanzeige()->zeilen().isEmpty());
    EXPECT_TRUE(app->home()->aktualisierenKnopf()->isEnabled());
    EXPECT_EQ(balken(*app), "71%");
}

// ----- live home screen -------------------------------------------------------

class LebendesFenster : public FensterMitAuto {};

TEST_F(LebendesFenster, KartenZeigenNachDemMinutenlaufDieNeuenDatenOhneKnopfdruck) {
    anmeldungDesAutos();
    globals::config->sprache = QStringLiteral("en");
    // Declared outside the block because the program run must last for the whole test, and before
    // the application so that it is destroyed after it.
    std::unique_ptr<Programmlauf> lauf;
    {
        szenario::Stumm stumm;
        szenario::speichere({"config", "ladeKlimaKonfig", "daciaAnmeldedaten"});
        lauf = szenario::starteProgramm(QStringLiteral("1.0.0"), dir.path());
    }
    auto app = std::make_unique<MyApp>();
    app->fenster()->show();
    hintergrundAbwarten();
    const auto* akku = static_cast<CardAkkuanzeige*>(app->home()->karten()[1]);
    const auto* daten = static_cast<CardDatenanzeige*>(app->home()->karten()[0]);
    ASSERT_EQ(akku->balken()->text(), "50%");

    // The car is driven away and left at 63 %; the window is left alone.
    sim->car().unplug();
    sim->car().setLevel(63);
    sim->car().moveTo(50.941278, 6.958281);
    {
        szenario::Stumm stumm;
        // Moves the clock on by one minute per pass, at most 30 times, and stops as soon as the
        // bar shows the new level. The limit makes a missing update fail below instead of looping
        // without end.
        for (int i = 0; i < 30 && akku->balken()->text() != "63%"; ++i) {
            uhr().vorstellen(60);
            hintergrundAbwarten();
        }
    }
    EXPECT_EQ(akku->balken()->text(), "63%");
    // The coordinates are shown with five decimals: 50.941278 becomes 50.94128 and 6.958281
    // becomes 6.95828.
    EXPECT_EQ(daten->positionsZeilen().first(), (QStringList{"Position:", "50.94128, 6.95828"}));
    EXPECT_EQ(daten->zeilen()[3], (QStringList{"Plug:", "Not Connected", "0"}));
    EXPECT_EQ(LadescreenService::anzahl(app->home()), 0);
}

// Counts the rows a card puts into its row area: each drawing adds all of them.
struct Zeilenzaehler : QObject {
    int zeilen = 0;
    bool eventFilter(QObject* /*o*/, QEvent* e) override {
        // Qt sends ChildAdded to the parent when it gains a child, so the filter has to sit on the
        // row area and not on a row.
        zeilen += e->type() == QEvent::ChildAdded ? 1 : 0;
        // Returning false passes the event on, so counting does not disturb the widget.
        return false;
    }
};

TEST_F(FensterTest, MehrereMeldungenInEinemDurchlaufGebenEinNeuzeichnen) {
    auto app = baue();
    // Reaches the row area through the parent of one of its rows, so the card must already have
    // been drawn.
    QWidget* zeilenbereich = app->home()->karten()[0]->findChild<KartenZeile*>()->parentWidget();
    Zeilenzaehler zaehler;
    // Installed after the first drawing, whose rows therefore do not count.
    zeilenbereich->installEventFilter(&zaehler);
    globals::autoInfos->batteryStatus.batteryLevel = 77;
    // Three reports of one kind and one of another arrive before the event loop runs again. Drawn
    // one by one they would add 4 × 5 = 20 rows; merged into one drawing they add 5.
    for (int i = 0; i < 3; ++i) {
        emit Ereignisverteiler::instanz().gemeldet(Ereignis::neueFahrzeugdaten, {});
    }
    emit Ereignisverteiler::instanz().gemeldet(Ereignis::ladegrenzeErreicht, {});
    // Nothing is drawn inside the reporting call itself.
    EXPECT_EQ(balken(*app), "0%");
    QCoreApplication::processEvents();
    EXPECT_EQ(balken(*app), "77%");
    EXPECT_EQ(zaehler.zeilen, 5);  // the status card's five rows, drawn once

    // The evaluation that follows a query settles the charging state: drawn again.
    globals::autoInfos->batteryStatus.batteryLevel = 78;
    emit Ereignisverteiler::instanz().gemeldet(Ereignis::ladezustandBewertet, {});
    QCoreApplication::processEvents();
    EXPECT_EQ(balken(*app), "78%");
}

}  // namespace
