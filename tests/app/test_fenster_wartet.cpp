// The window while the cloud is slow or refuses: never locked, no default
// shown as if the car had sent it, and a command that tells what became of it.
// Against the simulated cloud with real delays; every wait is for a state,
// with time-outs far above the delays.
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "cards/card_akkuanzeige.h"
#include "cards/card_daciaserverabfrage.h"
#include "cards/card_datenanzeige.h"
#include "cards/card_ladenprogrammieren.h"
#include "fenstermitauto.h"
#include "kit/ladescreen_service.h"
#include "kit/navigator.h"
#include "kit/titelleiste.h"
#include "kit/wartanzeige.h"
#include "l10n/localization_extension.h"
#include "screens/form_daciaanmeldedaten.h"
#include "shell/myapp.h"
#include "shell/myhomepage.h"
#include "shell/start.h"

void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace {

using carsim::Endpoint;
using carsim::Fault;
using namespace std::chrono_literals;

class FensterWartet : public FensterMitAuto {
  protected:
    void SetUp() override {
        FensterMitAuto::SetUp();
        // Far above the simulator's delays: the cloud is slow, not gone.
        cloud::setzeZeitlimit(60000);
        globals::config->sprache = QStringLiteral("en");
    }
    void TearDown() override {
        app_.reset();
        FensterMitAuto::TearDown();
    }

    // The program's start-up with its window, as the program does it; ends
    // once the window is on screen, whatever the cloud does meanwhile.
    void starte() {
        {
            szenario::Stumm stumm;
            szenario::speichere({"config", "ladeKlimaKonfig", "daciaAnmeldedaten"});
        }
        lauf_ = std::make_unique<Programmlauf>(QStringLiteral("1.0.0"), dir.path());
        ohneWarten(starteAnwendung(app_, *lauf_));
        bisDass([this] { return app_ && app_->fenster()->isVisible(); });
        ASSERT_TRUE(app_);
    }
    MyHomePage& home() const { return *app_->home(); }
    QString balken() const {
        return static_cast<CardAkkuanzeige*>(home().karten()[1])->balken()->text();
    }
    QStringList wartezeilen() const { return home().wartanzeige()->zeilen(); }

    // Through the menu to the credentials screen; types into its login name
    // field and goes back home. The window must take all of it.
    void anmeldedatenBearbeiten() {
        QTest::mouseClick(home().menueKnopf(), Qt::LeftButton);
        ASSERT_TRUE(home().knopfMenue()->isVisible());
        QAction* eintrag = nullptr;
        for (QAction* a : home().knopfMenue()->actions()) {
            if (a->data().toString() == "DaciaAnmeldedaten") {
                eintrag = a;
            }
        }
        ASSERT_NE(eintrag, nullptr);
        eintrag->trigger();
        home().knopfMenue()->hide();
        auto* form = qobject_cast<FormDaciaAnmeldedaten*>(app_->navigator()->oben());
        ASSERT_NE(form, nullptr);
        form->nameFeld()->setFocus();
        QTest::keyClick(form->nameFeld(), Qt::Key_End);
        QTest::keyClicks(form->nameFeld(), "x");
        QTest::keyClick(form->nameFeld(), Qt::Key_Backspace);
        EXPECT_EQ(form->arbeitskopie().daciaName, sim->settings().loginId);
        QTest::mouseClick(form->titelleiste()->zurueckKnopf(), Qt::LeftButton);
        bisDass([this] { return app_->navigator()->oben() == nullptr; });
    }

    std::unique_ptr<Programmlauf> lauf_;
    std::unique_ptr<MyApp> app_;
};

TEST_F(FensterWartet, LangsameAnmeldungBeimStartSperrtNichts) {
    anmeldungDesAutos();
    sim->inject(Endpoint::Login, Fault::slow(25000), carsim::Calls::only(1));
    szenario::Stumm stumm;
    starte();
    // After the short grace the overlay has gone, while the login still runs.
    bisDass([this] { return LadescreenService::anzahl(&home()) == 0; }, 10s);
    EXPECT_EQ(sim->journal().count(Endpoint::Persons), 0) << "the login has not answered yet";
    bisDass([this] { return !wartezeilen().isEmpty(); }, 10s);
    ASSERT_EQ(wartezeilen().size(), 1);
    EXPECT_TRUE(wartezeilen()[0].startsWith("Waiting for the cloud login · "))
        << wartezeilen()[0].toStdString();
    EXPECT_EQ(balken(), "—");
    EXPECT_FALSE(home().aktualisierenKnopf()->isEnabled()) << "the start-up is a refresh";

    anmeldedatenBearbeiten();
    EXPECT_EQ(sim->journal().count(Endpoint::Persons), 0) << "all that before the login answered";

    // The home screen fills by itself once the login answers.
    bisDass([this] { return balken() == "50%"; }, 90s);
    // The start-up's evaluation goes on after the query; then the wait ends.
    bisDass([this] { return wartezeilen().isEmpty(); }, 60s);
    EXPECT_TRUE(home().aktualisierenKnopf()->isEnabled());
    EXPECT_FALSE(home().anmeldeHinweis()->isVisible());
}

TEST_F(FensterWartet, LangsameBatterieabfrageNachAktualisieren) {
    anmeldungDesAutos();
    szenario::Stumm stumm;
    starte();
    bisDass([this] { return balken() == "50%" && lauf_->ruht(); }, 60s);

    sim->car().setLevel(63);
    sim->injectNext(Endpoint::Battery, 1, Fault::slow(12000));
    const int abfragen = sim->journal().count(Endpoint::Battery);
    QTest::mouseClick(home().aktualisierenKnopf(), Qt::LeftButton);
    EXPECT_FALSE(home().aktualisierenKnopf()->isEnabled()) << "busy at once";
    bisDass([this] { return LadescreenService::anzahl(&home()) == 0; }, 10s);
    bisDass([this] { return !wartezeilen().isEmpty(); }, 10s);
    ASSERT_TRUE(lauf_->laeuft(Befehl::aktualisieren)) << "the battery query still runs";
    EXPECT_TRUE(wartezeilen()[0].startsWith("Waiting for the car's data · "))
        << wartezeilen()[0].toStdString();

    // A second refresh, by button or key, starts nothing.
    QTest::mouseClick(home().aktualisierenKnopf(), Qt::LeftButton);
    home().aktualisierenAktion()->trigger();
    anmeldedatenBearbeiten();
    ASSERT_TRUE(lauf_->laeuft(Befehl::aktualisieren)) << "all that while the query ran";

    bisDass([this] { return balken() == "63%"; }, 90s);
    bisDass([this] { return !lauf_->laeuft(Befehl::aktualisieren); }, 30s);
    EXPECT_EQ(sim->journal().count(Endpoint::Battery), abfragen + 1);
    EXPECT_TRUE(home().aktualisierenKnopf()->isEnabled());
    EXPECT_TRUE(wartezeilen().isEmpty());
}

TEST_F(FensterWartet, ErsterStartOhneGueltigeAnmeldung) {
    anmeldungDesAutos();
    globals::daciaAnmeldedaten->daciaPasswort = QStringLiteral("Falsch-99");
    szenario::Stumm stumm;
    starte();
    bisDass([this] { return lauf_->ruht() && sim->journal().count(Endpoint::Login) > 0; }, 60s);
    hintergrundAbwarten();

    EXPECT_EQ(balken(), "—");
    const QList<QStringList> akku = home().karten()[1]->zeilen();
    EXPECT_EQ(akku[0], (QStringList{"Full in", "—", "—"}));
    EXPECT_EQ(akku[2], (QStringList{"Range", "—"}));
    EXPECT_EQ(akku[3], (QStringList{"Mileage", "—"}));
    const QList<QStringList> daten = home().karten()[0]->zeilen();
    EXPECT_EQ(daten[0], (QStringList{"Last DS Query:", "10.03.2026 12:00"}))
        << "the failed query was made";
    EXPECT_EQ(daten[1], (QStringList{"Last DS Contact:", "—"}));
    EXPECT_EQ(daten[2], (QStringList{"Last Change", "—"}));
    EXPECT_EQ(daten[3], (QStringList{"Plug:", "—", ""}));
    EXPECT_EQ(daten[4], (QStringList{"Charging Status", "—"}));

    // The home screen says why and leads to the credentials screen.
    ASSERT_TRUE(home().anmeldeHinweis()->isVisible());
    QTest::mouseClick(home().anmeldeKnopf(), Qt::LeftButton);
    EXPECT_NE(qobject_cast<FormDaciaAnmeldedaten*>(app_->navigator()->oben()), nullptr);
}

// With cloud contact off no login goes out, whatever the login data: the note
// says so and leads to the contact switch; switched on, it is the login note.
TEST_F(FensterWartet, OhneKontaktFuehrtDerHinweisZumSchalter) {
    anmeldungDesAutos();
    globals::config->daciaKontaktMode = DaciaKontaktMode::Aus;
    szenario::Stumm stumm;
    starte();
    bisDass([this] { return lauf_->ruht() && home().anmeldeHinweis()->isVisible(); }, 60s);
    EXPECT_EQ(sim->journal().count(Endpoint::Login), 0);
    const AppLocalizations& sp = LocalizationExtension::sp(&home());
    const auto* text = home().anmeldeHinweis()->findChild<QLabel*>(QStringLiteral("anmeldeText"));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(), sp.kontaktAusHinweis());
    EXPECT_EQ(home().anmeldeKnopf()->text(), sp.zumKontaktschalter());

    QTest::mouseClick(home().anmeldeKnopf(), Qt::LeftButton);
    EXPECT_EQ(app_->navigator()->oben(), nullptr) << "no screen opened";
    auto* karte = qobject_cast<CardDaciaServerAbfrage*>(home().karten().last());
    ASSERT_NE(karte, nullptr);
    EXPECT_TRUE(karte->anKnopf()->hasFocus());
    EXPECT_FALSE(karte->anKnopf()->visibleRegion().isEmpty()) << "scrolled into view";

    QTest::mouseClick(karte->anKnopf(), Qt::LeftButton);
    bisDass([&] { return text->text() == sp.keineAnmeldungHinweis(); }, 10s);
    EXPECT_EQ(home().anmeldeKnopf()->text(), sp.daciaAnmeldedaten());
}

TEST_F(FensterWartet, SofortLadenGegenAblehnendeCloud) {
    anmeldungDesAutos();
    szenario::Stumm stumm;
    starte();
    bisDass([this] { return balken() == "50%" && lauf_->ruht(); }, 60s);
    meldungSchliessen();

    sim->car().stopCharging();
    // Refused after a while, as a slow cloud refuses.
    sim->inject(Endpoint::ChargeCommand, Fault::slow(3000));
    sim->inject(Endpoint::ChargeCommand, Fault::refuse(401));
    auto* karte = static_cast<CardLadenProgrammieren*>(home().karten()[2]);
    QTest::mouseClick(karte->sofortLadenKnopf(), Qt::LeftButton);
    EXPECT_FALSE(karte->sofortLadenKnopf()->isEnabled()) << "busy at once";
    QTest::mouseClick(karte->sofortLadenKnopf(), Qt::LeftButton);
    bisDass([this] { return !wartezeilen().isEmpty(); }, 10s);
    EXPECT_TRUE(wartezeilen()[0].startsWith("Waiting for the cloud: Charge Immediately"))
        << wartezeilen()[0].toStdString();
    bisDass([] { return !meldung().second.isEmpty(); }, 60s);

    EXPECT_EQ(meldung(),
              (std::pair<QString, QString>("Command", "Refused by the cloud (HTTP 401)")));
    EXPECT_EQ(globals::logging->verbindungen.join('\n').count("Charge Immediately Button Pressed"),
              1)
        << "the second click started nothing";
    meldungSchliessen();
    bisDass([karte] { return karte->sofortLadenKnopf()->isEnabled(); }, 30s);
    EXPECT_EQ(meldung().second, QString()) << "no second dialog, no success after the refusal";
}

}  // namespace
