// The credentials screen: its working copy, the test login against the
// simulated cloud with its dialogs and overlay, no secret on any output;
// and a new user's first evening, through the window, to the charge start.
#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "cards/card_ladebegrenzung.h"
#include "cards/card_ladenprogrammieren.h"
#include "cards/customradiobuttonwithedit.h"
#include "dienst/anmeldung.h"
#include "fenstermitauto.h"
#include "kit/ladescreen_service.h"
#include "kit/langdruckknopf.h"
#include "kit/navigator.h"
#include "kit/titelleiste.h"
#include "l10n/localization_extension.h"
#include "screens/form_daciaanmeldedaten.h"
#include "screens/form_ladeprogramm.h"
#include "shell/myapp.h"
#include "shell/myhomepage.h"
#include "shell/start.h"
#include "store/dbservice.h"

// Both printers stand outside the unnamed namespace, because GoogleTest looks for them in the
// namespace of the Qt type they print.
void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}
inline void PrintTo(const QDateTime& t, std::ostream* os) {
    *os << t.toString(Qt::ISODate).toStdString();
}

namespace {

using carsim::Endpoint;
using carsim::Fault;

// Enters the text key by key, as a user does, so that the field's input filter and its signals for
// edits by hand take part; setText would not raise textEdited. Clearing with Backspace first also
// makes an empty text work, which leaves the field empty.
void tippe(QLineEdit* feld, const QString& text) {
    feld->selectAll();
    QTest::keyClick(feld, Qt::Key_Backspace);
    QTest::keyClicks(feld, text);
}

// Fixture for the credentials screen. form_ owns the one open screen, and the pointer from
// oeffne() is valid until form_ is reset or another screen is opened.
class Anmeldung : public FensterMitAuto {
  protected:
    // The screen in a window of its own, opened as the menu opens it.
    FormDaciaAnmeldedaten* oeffne() {
        // The new screen is built before one still held in form_ is destroyed. Tests with several
        // visits therefore reset form_ in between, so that two screens do not overlap.
        form_ = std::make_unique<FormDaciaAnmeldedaten>();
        form_->resize(480, 900);
        form_->show();
        return form_.get();
    }
    // Leaves through the back button and waits for the background work, so that gespeichert()
    // reads what the screen stored on leaving. The closed screen stays in form_ and can still be
    // questioned.
    void verlasse() {
        QTest::mouseClick(form_->titelleiste()->zurueckKnopf(), Qt::LeftButton);
        hintergrundAbwarten();
    }
    // Reads the record from the store, not from the registry in globals::daciaAnmeldedaten. The
    // tests check the two separately, since one could be updated without the other.
    static DaciaAnmeldedaten gespeichert() {
        return DBservice::lies<DaciaAnmeldedaten>(sammlungen::DaciaAnmeldedatenDB);
    }
    void TearDown() override {
        // The screen goes before the base class takes down the surroundings it was opened in.
        form_.reset();
        FensterMitAuto::TearDown();
    }
    std::unique_ptr<FormDaciaAnmeldedaten> form_;
};

TEST_F(Anmeldung, OhneAenderungBleibtDerSatzGleich) {
    globals::daciaAnmeldedaten->country = QStringLiteral("IT");
    // A copy by value, taken before the screen opens, so that later changes to the registry cannot
    // alter the expectation.
    const DaciaAnmeldedaten vorher = *globals::daciaAnmeldedaten;
    FormDaciaAnmeldedaten* f = oeffne();
    EXPECT_EQ(f->landListe()->currentText(), "IT");
    EXPECT_EQ(f->passwortFeld()->echoMode(), QLineEdit::Password);
    EXPECT_EQ(f->titelleiste()->titel(), "Abfrage ist aus");
    verlasse();
    EXPECT_TRUE(form_->geschlossenWorden());
    EXPECT_EQ(gespeichert(), vorher);
    EXPECT_EQ(*globals::daciaAnmeldedaten, vorher);
}

// Follows the edits through three places: the screen's working copy changes at once, while
// registry and store change when the screen is left.
TEST_F(Anmeldung, EingabenGehenErstBeimVerlassenInRegisterUndSpeicher) {
    FormDaciaAnmeldedaten* f = oeffne();
    tippe(f->nameFeld(), QStringLiteral("ich@example.org"));
    tippe(f->passwortFeld(), QStringLiteral("Geheim-42"));
    tippe(f->vinFeld(), QStringLiteral("VF1-ABC 123"));  // the filter drops "-" and " "
    EXPECT_EQ(f->vinFeld()->text(), "VF1ABC123");
    // The eye shows the password and hides it again; the text stays.
    QTest::mouseClick(f->augeKnopf(), Qt::LeftButton);
    EXPECT_EQ(f->passwortFeld()->echoMode(), QLineEdit::Normal);
    QTest::mouseClick(f->augeKnopf(), Qt::LeftButton);
    EXPECT_EQ(f->passwortFeld()->echoMode(), QLineEdit::Password);
    EXPECT_EQ(f->arbeitskopie().daciaPasswort, "Geheim-42");
    // Keyboard: the country list steps with the arrow keys.
    f->landListe()->setFocus();
    QTest::keyClick(f->landListe(), Qt::Key_Down);  // DE -> SE
    f->landListe()->textActivated(f->landListe()->currentText());
    // The number is the button's id in its group, not its position, and that id is what gets
    // stored as the choice.
    f->serverGruppe()->button(2)->click();
    f->tokenGruppe()->button(3)->click();
    // After the whole series of edits the registry still has the old name, so the edits have
    // reached nothing but the working copy so far.
    EXPECT_EQ(globals::daciaAnmeldedaten->daciaName, "DaciaLoginName");

    verlasse();
    const DaciaAnmeldedaten d = gespeichert();
    EXPECT_EQ(d.daciaName, "ich@example.org");
    EXPECT_EQ(d.daciaPasswort, "Geheim-42");
    EXPECT_EQ(d.vin, "VF1ABC123");
    EXPECT_EQ(d.country, "SE");
    EXPECT_EQ(d.loginServerAuswahl, 2);
    // The chosen server is stored apart from the one in use: the choice is 2 while
    // loginServerAktuell is 1.
    EXPECT_EQ(d.loginServerAktuell, 1);
    EXPECT_EQ(d.tokenModeAuswahl, 3);
    EXPECT_EQ(*globals::daciaAnmeldedaten, d);
}

// The screen overwrites its copy of the password when it goes, never the
// text the registry shares with it: later visits find and store it unchanged.
TEST_F(Anmeldung, SchliessenLaesstDasGeteiltePasswortStehen) {
    tippe(oeffne()->passwortFeld(), QStringLiteral("Geheim-42"));
    verlasse();
    form_.reset();
    // Two visits are needed: the first finds the password as it was typed, the second finds what
    // the first stored without an edit.
    for (int besuch = 1; besuch <= 2; ++besuch) {
        SCOPED_TRACE(besuch);
        EXPECT_EQ(oeffne()->passwortFeld()->text(), "Geheim-42");
        verlasse();
        form_.reset();
        EXPECT_EQ(globals::daciaAnmeldedaten->daciaPasswort, "Geheim-42");
        EXPECT_EQ(gespeichert().daciaPasswort, "Geheim-42");
    }
}

// The switch takes effect without leaving the screen: after each click the title follows and the
// setting is read back from the store.
TEST_F(Anmeldung, AbfrageSchalterSpeichertDieEinstellung) {
    FormDaciaAnmeldedaten* f = oeffne();
    f->abfrageSchalter()->click();
    hintergrundAbwarten();
    EXPECT_EQ(f->titelleiste()->titel(), "Abfrage ist ein");
    EXPECT_TRUE(DBservice::lies<Config>(sammlungen::ConfigDB).daciaAbfrageEin);
    f->abfrageSchalter()->click();
    hintergrundAbwarten();
    EXPECT_EQ(f->titelleiste()->titel(), "Abfrage ist aus");
    EXPECT_FALSE(DBservice::lies<Config>(sammlungen::ConfigDB).daciaAbfrageEin);
}

// The test login against the simulator: the dialog of each outcome, the
// overlay always closed, and neither password nor token on any output.
TEST_F(Anmeldung, TestAnmeldung) {
    // One outcome of the test login: how the simulator is disturbed, which password is typed, and
    // the title and text the dialog must show. An empty stoerung leaves the simulator as it is.
    struct Fall {
        const char* name;
        std::function<void(carsim::CarSim&)> stoerung;
        const char* passwort;  // null: the account's password
        const char* titel;
        const char* text;
    };
    // The expected text tells how far the login came. With the token request refused, for example,
    // it reads "gigya2 Login Error, gigya1 Login OK": the first step passed and the second failed.
    const Fall faelle[] = {
        {"success", {}, nullptr, "Dacia Login", "Everything OK"},
        {"wrong password", {}, "Falsch-99", "Login Issues", "gigya1 Login Error"},
        {"unreachable",
         [](carsim::CarSim&) { cloud::setzeUmleitung(QStringLiteral("http://127.0.0.1:1")); },
         nullptr, "Login Issues", "gigya1 Login Error"},
        {"not JSON", [](carsim::CarSim& s) { s.inject(Endpoint::Login, Fault::notJson()); },
         nullptr, "Login Issues", "gigya1 Login Error"},
        {"token refused", [](carsim::CarSim& s) { s.inject(Endpoint::Jwt, Fault::serverError()); },
         nullptr, "Login Issues", "gigya2 Login Error, gigya1 Login OK"},
        {"account refused",
         [](carsim::CarSim& s) { s.inject(Endpoint::Persons, Fault::refuse(403)); }, nullptr,
         "Login Issues", "kamereon Login Error, gigya1 and gigya2 Login OK"},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        // The cases share one test, so each has to rebuild its starting state. The reset comes
        // first, because the lines after it write to the registry again.
        globals::reset();
        globals::appDocumentsPath = dir.path();
        setzeUhr(uhr_);
        sprache(QStringLiteral("en"));
        // Points the cloud back to the simulator, since the "unreachable" case has redirected it
        // elsewhere.
        cloud::setzeUmleitung(sim->baseUrl());
        cloud::setzeZeitlimit(2000);
        sim->clearFaults();
        globals::config->logGenau = true;
        // The disturbance comes after the general setup. Earlier, clearFaults() would remove an
        // injected fault and the redirection above would undo that of the "unreachable" case.
        if (f.stoerung) {
            f.stoerung(*sim);
        }
        const QString passwort =
            f.passwort ? QString::fromLatin1(f.passwort) : sim->settings().password;
        const DaciaAnmeldedaten vorher = *globals::daciaAnmeldedaten;

        // Recording starts before the screen opens and ends after it is left, so that output
        // written while opening, logging in or storing is searched as well.
        Mitschnitt mitschnitt;
        FormDaciaAnmeldedaten* s = oeffne();
        tippe(s->nameFeld(), sim->settings().loginId);
        tippe(s->passwortFeld(), passwort);
        tippe(s->vinFeld(), sim->settings().vin);
        QTest::mouseClick(s->testKnopf(), Qt::LeftButton);
        // Checked right after the click, without waiting, because the overlay is gone once the
        // login has ended.
        EXPECT_EQ(LadescreenService::anzahl(s), 1) << "the overlay while the login runs";
        EXPECT_EQ(globals::daciaAnmeldedaten->daciaName, sim->settings().loginId)
            << "the working copy is the registry's record during the login";
        hintergrundAbwarten();
        EXPECT_EQ(LadescreenService::anzahl(s), 0);
        EXPECT_EQ(meldung(), (std::pair<QString, QString>(QString::fromUtf8(f.titel),
                                                          QString::fromUtf8(f.text))));
        EXPECT_EQ(*globals::daciaAnmeldedaten, vorher) << "the remembered record is back";
        meldungSchliessen();
        // Taken from the working copy before the screen is left, to be searched for in the output
        // afterwards.
        const QString token = s->arbeitskopie().id_token;
        verlasse();
        const QByteArray ausgabe = mitschnitt.ende();

        const DaciaAnmeldedaten d = gespeichert();
        const bool ok = QString::fromUtf8(f.text) == "Everything OK";
        // Comparing with ok checks both directions: success must bring the account's id and a new
        // token time, and a failure must bring neither.
        EXPECT_EQ(d.accountId == sim->settings().accountId, ok);
        EXPECT_EQ(d.tokenTime != vorher.tokenTime, ok);
        // A token is stored exactly when the working copy had one, whatever the outcome of the
        // login.
        EXPECT_EQ(d.id_token.isEmpty(), token.isEmpty());
        const QString log = globals::logging->verbindungen.join(QLatin1Char('\n'));
        for (const QString& geheim : {passwort, token}) {
            // An empty text is contained in any text, so searching for a missing token would
            // report a leak that is none.
            if (geheim.isEmpty()) {
                continue;
            }
            EXPECT_FALSE(ausgabe.contains(geheim.toUtf8())) << "secret on stdout or stderr";
            EXPECT_FALSE(log.contains(geheim)) << "secret in the connection log";
        }
        form_.reset();
    }
}

// The wait for a test login can be given up; the login goes on. What the
// screen stores on leaving keeps both the user's later edits and the session
// the login brought, whichever ends first.
TEST_F(Anmeldung, AbbrechenBeendetNurDasWarten) {
    using namespace std::chrono_literals;
    anmeldungDesAutos();
    // The limit of 60000 lies far above the delay of 6000 set next. The wait thus ends because the
    // user gives up and not because the request times out.
    cloud::setzeZeitlimit(60000);
    sim->inject(Endpoint::Login, Fault::slow(6000), carsim::Calls::only(1));
    FormDaciaAnmeldedaten* s = oeffne();
    QTest::mouseClick(s->testKnopf(), Qt::LeftButton);
    wartenAufgeben(s, QStringLiteral("Running: Test Login"));
    EXPECT_EQ(meldung(), (std::pair<QString, QString>(
                             "Login Issues", LocalizationExtension::sp(s).wartenAbgebrochen())));
    offenerDialog(QStringLiteral("alertDialog"))->close();

    tippe(s->nameFeld(), QStringLiteral("neu@example.invalid"));
    // Makes sure that the edit above really falls into the time before the answer. With the login
    // already finished, the test would not cover the order it is about.
    EXPECT_EQ(sim->journal().count(Endpoint::Persons), 0) << "the login has not answered yet";
    // Clicks the button itself instead of calling verlasse(), because the delayed login needs a
    // longer wait than that helper allows for.
    QTest::mouseClick(s->titelleiste()->zurueckKnopf(), Qt::LeftButton);
    hintergrundAbwarten(60s);
    // The record has to combine both sources: the name typed after giving up, and the account and
    // token from the login that ended later.
    const DaciaAnmeldedaten d = gespeichert();
    EXPECT_EQ(d.daciaName, "neu@example.invalid");
    EXPECT_EQ(d.accountId, sim->settings().accountId);
    EXPECT_FALSE(d.id_token.isEmpty());
    EXPECT_EQ(globals::daciaAnmeldedaten->daciaName, "neu@example.invalid");
}

// A login set up in a terminal while the screen is open: the window takes it
// over and stores it. The screen shows it in the fields the user left alone,
// and leaving stores the user's own edits over it, nothing older.
TEST_F(Anmeldung, DazwischenEingerichteteAnmeldungBleibt) {
    struct Fall {
        const char* name;
        const char* getippterName;  // null: the name field left alone
        int tokenModus;             // 0: the token renewal left alone
    };
    const Fall faelle[] = {
        {"screen left alone", nullptr, 0},
        {"own edits before", "eigener@example.org", 3},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        // A set server choice lets the end of the test show that the login from outside leaves it
        // alone.
        globals::daciaAnmeldedaten->loginServerAuswahl = 1;
        const DaciaAnmeldedaten vorher = *globals::daciaAnmeldedaten;
        FormDaciaAnmeldedaten* s = oeffne();
        if (f.getippterName) {
            tippe(s->nameFeld(), QString::fromUtf8(f.getippterName));
        }
        if (f.tokenModus != 0) {
            s->tokenGruppe()->button(f.tokenModus)->click();
        }

        const Zugangsdaten z{sim->settings().loginId, sim->settings().password, sim->settings().vin,
                             QStringLiteral("IT")};
        // Logs in and stores without the help of the open screen. The wait after it gives the
        // window time to take the new record over.
        const Anmeldeausgang ausgang = warte(anmeldenUndSpeichern(Programmlauf::aktuell(), z));
        ASSERT_TRUE(ausgang.gespeichert);
        hintergrundAbwarten();
        const DaciaAnmeldedaten terminal = gespeichert();
        ASSERT_EQ(terminal.accountId, sim->settings().accountId);

        // A typed name wins over the one from the terminal; an untouched field shows the
        // terminal's.
        const QString name = f.getippterName ? QString::fromUtf8(f.getippterName) : z.daciaName;
        EXPECT_EQ(s->nameFeld()->text(), name);
        EXPECT_EQ(s->passwortFeld()->text(), z.daciaPasswort);
        EXPECT_EQ(s->vinFeld()->text(), z.vin);
        EXPECT_EQ(s->landListe()->currentText(), z.country);
        verlasse();

        const DaciaAnmeldedaten d = gespeichert();
        EXPECT_EQ(d.daciaName, name);
        EXPECT_EQ(d.daciaPasswort, z.daciaPasswort);
        EXPECT_EQ(d.vin, z.vin);
        EXPECT_EQ(d.country, z.country);
        // Account, token and token time have to be those the terminal login stored. Otherwise,
        // leaving the screen would write back the older session from its working copy.
        EXPECT_EQ(d.accountId, terminal.accountId);
        EXPECT_EQ(d.id_token, terminal.id_token);
        EXPECT_EQ(d.tokenTime, terminal.tokenTime);
        EXPECT_EQ(d.loginServerAuswahl, vorher.loginServerAuswahl);
        // In the second case the user's choice of 3 stays; in the first the earlier mode does.
        EXPECT_EQ(d.tokenModeAuswahl, f.tokenModus != 0 ? f.tokenModus : vorher.tokenModeAuswahl);
        EXPECT_EQ(*globals::daciaAnmeldedaten, d);
        form_.reset();
        // Puts the registry back, so that the second case does not start with the login of the
        // first.
        globals::daciaAnmeldedaten.set(vorher);
    }
}

// With contact switched off the button leads to no request, no overlay and no dialog; a line in
// the connection log is the trace it leaves.
TEST_F(Anmeldung, OhneKontaktKeinDialog) {
    globals::config->daciaKontaktMode = DaciaKontaktMode::Aus;
    FormDaciaAnmeldedaten* s = oeffne();
    QTest::mouseClick(s->testKnopf(), Qt::LeftButton);
    hintergrundAbwarten();
    EXPECT_EQ(LadescreenService::anzahl(s), 0);
    // An empty title stands for no open dialog.
    EXPECT_EQ(meldung().first, QString());
    EXPECT_EQ(sim->journal().count(Endpoint::Login), 0);
    EXPECT_TRUE(globals::logging->verbindungen.join('\n').contains("DaciaAbfrage aus: Anmeldung"));
}

// A new user: empty store, the window, the login, the limit and a ready-by
// programme for tomorrow 07:00; the car starts charging at the computed minute.
TEST_F(Anmeldung, NeuerNutzerBisZumLadestart) {
    Programmlauf lauf(QStringLiteral("1.0.0"), dir.path());
    std::unique_ptr<MyApp> app;
    {
        szenario::Stumm stumm;
        ohneWarten(starteAnwendung(app, lauf));
        // The first evaluation tries the placeholder login, under the overlay.
        bisDass([this, &app] {
            // The overlay count is also 0 before the evaluation has begun, so the condition asks
            // for the window and a first login request as well.
            return app && sim->journal().count(Endpoint::Login) > 0 &&
                   LadescreenService::anzahl(app->home()) == 0;
        });
        hintergrundAbwarten();
    }
    ASSERT_TRUE(app);
    Navigator& nav = *app->navigator();
    EXPECT_EQ(LadescreenService::anzahl(app->home()), 0);

    // The login, from the menu.
    app->home()->menueGewaehlt(QStringLiteral("DaciaAnmeldedaten"));
    // The cast gives null if another screen lies on top, and the assertion then ends the test
    // before the pointer is used.
    auto* anmeldung = qobject_cast<FormDaciaAnmeldedaten*>(nav.oben());
    ASSERT_NE(anmeldung, nullptr);
    tippe(anmeldung->nameFeld(), sim->settings().loginId);
    tippe(anmeldung->passwortFeld(), sim->settings().password);
    tippe(anmeldung->vinFeld(), sim->settings().vin);
    {
        szenario::Stumm stumm;
        QTest::mouseClick(anmeldung->testKnopf(), Qt::LeftButton);
        hintergrundAbwarten();
    }
    EXPECT_EQ(meldung().second, LocalizationExtension::sp(app->home()).allesOk());
    meldungSchliessen();
    QTest::mouseClick(anmeldung->titelleiste()->zurueckKnopf(), Qt::LeftButton);
    hintergrundAbwarten();
    // With no screen above the home screen oben() is null, so this confirms the way back.
    ASSERT_EQ(nav.oben(), nullptr);

    // Limit 85 % and ready by tomorrow 07:00, from the charge programme card.
    auto* karte = static_cast<CardLadenProgrammieren*>(app->home()->karten()[2]);
    QTest::mouseClick(karte->einrichtenKnopf(), Qt::LeftButton);
    auto* programm = qobject_cast<FormLadeprogramm*>(nav.oben());
    ASSERT_NE(programm, nullptr);
    // The label is checked before the click, so that a changed set of chips fails here and not
    // later at the stored limit.
    ASSERT_EQ(programm->ladebegrenzung()->chip(1)->text(), "85");
    QTest::mouseClick(programm->ladebegrenzung()->chip(1), Qt::LeftButton);
    // Button 2 selects the ready-by programme, which the test later finds stored as Beenden_am.
    QTest::mouseClick(programm->programmAuswahl()->knopf(2), Qt::LeftButton);
    const QDateTime fertig = um(1, 7);
    programm->datumZeit()->setDateTime(fertig);
    QTest::mouseClick(programm->findChild<Titelleiste*>()->zurueckKnopf(), Qt::LeftButton);
    hintergrundAbwarten();
    ASSERT_EQ(nav.oben(), nullptr);
    EXPECT_EQ(globals::config->ladebegrenzung, 85);
    EXPECT_EQ(globals::ladeKlimaKonfig->ladeProgrammArt, LadeProgrammArt::Beenden_am);
    EXPECT_EQ(karte->zeilen().first(),
              (QStringList{LocalizationExtension::sp(app->home()).beendenAm(),
                           QStringLiteral("11.03.2026 07:00")}));

    // The scheduler the home screen started runs the night through. The
    // start is computed from the car's last report before it.
    BatteryStatus vorDemStart;
    {
        szenario::Stumm stumm;
        // Moves the clock minute by minute up to and including the ready-by time and lets the
        // background work finish after each step. The scheduler thus sees each minute, and the
        // recorded command times are exact to the minute.
        for (QDateTime t = szenario::naechsteMinute(uhr().jetzt()); t <= fertig;
             t = t.addSecs(60)) {
            // Read before the clock moves on, and no longer once a command has been sent. What
            // remains is the last report stored before the step in which charging started.
            if (ladebefehle().empty()) {
                vorDemStart = DBservice::lies<BatteryStatus>(sammlungen::BatteryStatusDB);
            }
            uhr().stelle(t);
            hintergrundAbwarten();
        }
    }
    const int level = vorDemStart.batteryLevel;
    // Scales the time to full down to the limit and adds the configured margin. At 50 % with 200
    // minutes to full it is 35 * 200 / 50 = 140 minutes, and a margin of 10 makes 150. Multiplying
    // first matters, because 35 / 50 alone would be 0 in whole numbers.
    const int dauer = (85 - level) * vorDemStart.chargingRemainingTime / (100 - level) +
                      globals::config->deltaLadeMinuten;
    // Counts back from the ready-by time; 150 minutes before 07:00 is 04:30. naechsteMinute is the
    // function that also sets the loop's starting point, so both lie on full minutes.
    const QDateTime beginn = szenario::naechsteMinute(fertig.addSecs(-60 * dauer));
    const auto befehle = ladebefehle();
    // A start and a stop are needed, since both are read by index below.
    ASSERT_GE(befehle.size(), 2u);
    EXPECT_TRUE(befehle[0].second);
    EXPECT_EQ(level, 50);
    EXPECT_EQ(befehle[0].first, beginn);
    EXPECT_GT(beginn, um(1, 4));
    // The second command is the stop at the limit, and it has to come before the ready-by time.
    EXPECT_FALSE(befehle[1].second);
    EXPECT_LT(befehle[1].first, fertig);
    // Asks the simulated car itself, so the test ends with the charge reached and not just with
    // the commands sent.
    EXPECT_GE(sim->car().report().batteryLevel, 85);
}

}  // namespace
