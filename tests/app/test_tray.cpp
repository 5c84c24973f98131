#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFuture>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QTest>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>
#include <chrono>
#include <memory>
#include <optional>
#include <vector>

#include "cards/card_ladenprogrammieren.h"
#include "cycle/programmlauf.h"
#include "dienst/uebergabe.h"
#include "fenstermitauto.h"
#include "fremd.h"
#include "kit/lokaleeinstellungen.h"
#include "l10n/localization_extension.h"
#include "records/ladeklimakonfig.h"
#include "shell/benachrichtiger.h"
#include "shell/benachrichtigungen.h"
#include "shell/myapp.h"
#include "shell/myhomepage.h"
#include "shell/speicheranzeige.h"
#include "shell/tray.h"
#include "shell/traysymbol.h"
#include "store/dbservice.h"
#include "store/logeintrag.h"

void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace {

// Takes down what would have been shown.
class Mitschrift : public Benachrichtiger {
  public:
    explicit Mitschrift(bool kann = true) : kann_(kann) {}
    bool kannZeigen() const override { return kann_; }
    void zeige(const QString& titel, const QString& text) override {
        gezeigt.emplace_back(titel, text);
    }
    std::vector<std::pair<QString, QString>> gezeigt;

  private:
    bool kann_;
};

class TrayTest : public FensterMitAuto {
  protected:
    void SetUp() override {
        FensterMitAuto::SetUp();
        globals::config->sprache = QStringLiteral("en");
        anmeldungDesAutos();
        // Charging starts only when asked to.
        globals::config->ladestartImmerAktiv = false;
        szenario::Stumm stumm;
        szenario::speichere({"config", "ladeKlimaKonfig", "daciaAnmeldedaten"});
        lauf_ = szenario::starteProgramm(QStringLiteral("1.0.0"), dir.path());
    }
    void TearDown() override {
        app_.reset();
        lauf_.reset();
        FensterMitAuto::TearDown();
    }

    // The application object as start-up builds it, shown, with or without
    // a tray; its notifications go to the returned recorder.
    Mitschrift& baue(bool mitTray) {
        app_.reset();  // one application object at a time, as in the program
        trayDa_ = mitTray;
        app_ = std::make_unique<MyApp>([this] { return trayDa_; });
        auto mitschrift = std::make_unique<Mitschrift>();
        Mitschrift& m = *mitschrift;
        app_->benachrichtigungen()->setzeBenachrichtiger(std::move(mitschrift));
        app_->fenster()->show();
        return m;
    }
    QAction* aktion(Tray::Aktion a) const { return app_->tray()->aktion(a); }

    // Minute cycles of the program's own scheduler up to and including `bis`.
    void laufeBis(const QDateTime& bis) {
        szenario::Stumm stumm;
        EXPECT_GE(szenario::laufeBis(uhr(), *lauf_, bis, [] { hintergrundAbwarten(); }), 0);
    }

    std::unique_ptr<Programmlauf> lauf_;
    std::unique_ptr<MyApp> app_;
    bool trayDa_ = true;  // what the desktop answers when asked for a tray
};

// The drawing and the texts need no car.
class OhneAuto : public OberflaechenTest {};

TEST_F(TrayTest, MenueTutWasDieKnoepfeTun) {
    baue(true);
    ASSERT_NE(app_->tray(), nullptr);
    QStringList texte;
    for (const QAction* a : app_->tray()->menue()->actions()) {
        if (!a->isSeparator()) {
            texte.append(a->text());
        }
    }
    EXPECT_EQ(texte, (QStringList{"Show Window", "Refresh Now", "Charge Immediately",
                                  "Stop Charging", "Quit"}));

    // Refresh: the refresh button's run, a query of the car.
    const int abfragen = sim->journal().count(carsim::Endpoint::Battery);
    {
        szenario::Stumm stumm;
        aktion(Tray::Aktion::aktualisieren)->trigger();
        hintergrundAbwarten();
    }
    EXPECT_GT(sim->journal().count(carsim::Endpoint::Battery), abfragen);
    EXPECT_TRUE(ladebefehle().empty());

    // Charge now: the charge card's programme "start at now", taken by the cycle.
    {
        szenario::Stumm stumm;
        aktion(Tray::Aktion::laden)->trigger();
        bisDass([] { return !meldung().second.isEmpty(); });
    }
    EXPECT_EQ(meldung().second, "Charge Start Sent");
    meldungSchliessen();
    EXPECT_EQ(globals::ladeKlimaKonfig->ladeProgrammArt, LadeProgrammArt::Beginnen_am);
    laufeBis(um(0, 12, 2));
    auto befehle = ladebefehle();
    ASSERT_FALSE(befehle.empty());
    for (const auto& [zeit, fortsetzen] : befehle) {
        EXPECT_TRUE(fortsetzen) << zeit.toString().toStdString();
    }

    // Stop: the card's stop flag, and the pause goes out.
    laufeBis(um(0, 12, 5));
    {
        szenario::Stumm stumm;
        aktion(Tray::Aktion::stoppen)->trigger();
        bisDass([] { return !meldung().second.isEmpty(); });
    }
    EXPECT_EQ(meldung().second, "Charge Stop Sent");
    meldungSchliessen();
    EXPECT_TRUE(DBservice::lies<LadeKlimaKonfig>(sammlungen::LadeKlimaKonfigDB).stop);
    laufeBis(um(0, 12, 8));
    befehle = ladebefehle();
    ASSERT_GE(befehle.size(), 2u);
    EXPECT_FALSE(befehle.back().second);

    // Show the window: back from the tray.
    app_->fenster()->close();
    ASSERT_FALSE(app_->fenster()->isVisible());
    aktion(Tray::Aktion::fensterZeigen)->trigger();
    EXPECT_TRUE(app_->fenster()->isVisible());
}

// The card's buttons and the tray's entries give the same commands and tell
// the same of them, whatever the cloud does.
TEST_F(TrayTest, KarteUndTraySagenDasselbe) {
    baue(true);
    auto* karte = static_cast<CardLadenProgrammieren*>(app_->home()->karten()[2]);
    struct Fall {
        const char* name;
        bool laden;  // charge now, else stop
        bool laedt;  // the car charges
        DaciaKontaktMode kontakt;
        std::optional<carsim::Fault> fehler;
        const char* text;
    };
    const Fall faelle[] = {
        {"accepted", true, false, DaciaKontaktMode::An, {}, "Charge Start Sent"},
        {"refused", true, false, DaciaKontaktMode::An, carsim::Fault::refuse(401),
         "Refused by the cloud (HTTP 401)"},
        {"server error", false, true, DaciaKontaktMode::An, carsim::Fault::serverError(500),
         "Refused by the cloud (HTTP 500)"},
        {"contact off", true, false, DaciaKontaktMode::Aus, {}, "Not sent: cloud contact is off."},
        {"paused",
         false,
         true,
         DaciaKontaktMode::Stunden,
         {},
         "Not sent: cloud contact is paused."},
        {"nothing to stop", false, false, DaciaKontaktMode::An, {}, "The car is not charging."},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        globals::config->daciaKontaktMode = f.kontakt;
        globals::config->daciaAbfrageAusBis = uhr().jetzt().addSecs(3600);
        {
            szenario::Stumm stumm;
            szenario::speichere({"config"});
        }
        f.laedt ? sim->car().startCharging() : sim->car().stopCharging();
        sim->clearFaults();
        if (f.fehler) {
            sim->inject(carsim::Endpoint::ChargeCommand, *f.fehler);
        }
        std::vector<std::pair<QString, QString>> gezeigt;
        for (const bool ueberTray : {false, true}) {
            szenario::Stumm stumm;
            if (ueberTray) {
                aktion(f.laden ? Tray::Aktion::laden : Tray::Aktion::stoppen)->trigger();
            } else {
                QTest::mouseClick(f.laden ? karte->sofortLadenKnopf() : karte->stopKnopf(),
                                  Qt::LeftButton);
            }
            bisDass([] { return !meldung().second.isEmpty(); });
            gezeigt.push_back(meldung());
            meldungSchliessen();
        }
        EXPECT_EQ(gezeigt[0], gezeigt[1]);
        EXPECT_EQ(gezeigt[0].first, "Command");
        EXPECT_EQ(gezeigt[0].second, QString::fromUtf8(f.text));
    }
}

TEST_F(TrayTest, SchliessenBehaeltImTrayOhneTrayEndetEs) {
    // With a tray: hidden, told once, remembered for the next start.
    Mitschrift& m = baue(true);
    EXPECT_FALSE(QApplication::quitOnLastWindowClosed());
    for (int i = 0; i < 2; ++i) {
        app_->fenster()->show();
        EXPECT_FALSE(app_->fenster()->close()) << "the close is turned into hiding";
        EXPECT_FALSE(app_->fenster()->isVisible());
    }
    ASSERT_EQ(m.gezeigt.size(), 1u);
    EXPECT_EQ(m.gezeigt[0].first, "Kelvaro");
    EXPECT_TRUE(m.gezeigt[0].second.contains("tray")) << m.gezeigt[0].second.toStdString();
    EXPECT_TRUE(lokaleEinstellungen::wert(LokalerSchluessel::hintergrundHinweisGezeigt));

    Mitschrift& wieder = baue(true);
    app_->fenster()->close();
    EXPECT_TRUE(wieder.gezeigt.empty()) << "the notice comes once per installation";

    // A tray that went away while the program ran: the close closes again.
    trayDa_ = false;
    EXPECT_TRUE(app_->fenster()->close());
    EXPECT_TRUE(QApplication::quitOnLastWindowClosed());

    // Without a tray the close closes, and the last window ends the program as before.
    baue(false);
    EXPECT_TRUE(app_->fenster()->close());
    EXPECT_TRUE(QApplication::quitOnLastWindowClosed());

    // A tray that comes up after the start (as at a login) is used from then on.
    baue(false);
    trayDa_ = true;
    app_->fenster()->show();
    EXPECT_FALSE(app_->fenster()->close());
    EXPECT_FALSE(QApplication::quitOnLastWindowClosed());
}

TEST_F(TrayTest, SymbolUndTooltipFolgenDenDaten) {
    baue(true);
    const struct {
        int stand;
        bool laedt;
        const char* tooltip;
    } faelle[] = {
        {62, true, "Kelvaro — 62 % · is charging"},
        {15, false, "Kelvaro — 15 % · is not charging"},
    };
    for (const auto& f : faelle) {
        globals::autoInfos->batteryStatus.batteryLevel = f.stand;
        globals::ladeKlimaKonfig->charging = f.laedt;
        melde(Ereignis::neueFahrzeugdaten);
        QCoreApplication::processEvents();
        EXPECT_EQ(app_->tray()->gezeigterStand(), f.stand);
        EXPECT_EQ(app_->tray()->zeigtLaden(), f.laedt);
        EXPECT_EQ(app_->tray()->symbol()->toolTip(), QString::fromUtf8(f.tooltip));
    }
}

TEST_F(OhneAuto, TraySymbolFuellstandFarbeUndBlitz) {
    // Near the bottom of the battery: the fill colour, or the empty inside.
    // In the middle: the bolt's yellow while charging.
    const struct {
        int stand;
        bool laedt;
        QRgb unten;
        bool blitz;
    } faelle[] = {
        {100, false, qRgb(0x2e, 0x7d, 0x32), false},
        {35, false, qRgb(0xef, 0x6c, 0x00), false},
        {10, true, qRgb(0xc6, 0x28, 0x28), true},
        {0, false, 0, false},
        {-5, false, 0, false},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.stand);
        const QImage bild = zeichneTraySymbol(f.stand, f.laedt, 64).toImage();
        const QRgb unten = bild.pixel(40, 54);
        if (f.unten != 0) {
            EXPECT_EQ(qRed(unten), qRed(f.unten));
            EXPECT_EQ(qGreen(unten), qGreen(f.unten));
        } else {
            EXPECT_GT(qGreen(unten), 200) << "empty: the light inside shows";
        }
        const QRgb mitte = bild.pixel(32, 38);
        EXPECT_EQ(qRed(mitte) > 200 && qGreen(mitte) > 180 && qBlue(mitte) < 60, f.blitz);
    }
}

struct Meldungsfall {
    Ereignis ereignis;
    const char* text;
    const char* titel;
    const char* inhalt;
};

TEST_F(TrayTest, JedeArtEinmalProEreignis) {
    Mitschrift& m = baue(true);
    const Meldungsfall faelle[] = {
        {Ereignis::ladegrenzeErreicht, "80%", "Charge limit reached, charging stopped",
         "Battery Level: 80%"},
        {Ereignis::programmLadestart, "52%", "Charging program started charging",
         "Battery Level: 52%"},
        {Ereignis::befehlAufgegeben, "Befehl Laden Stopp gelöscht",
         "Command given up after four attempts", "Befehl Laden Stopp gelöscht"},
        {Ereignis::cloudUnerreichbar, "10.03.2026 11:00", "Cloud unreachable for an hour",
         "Last DS Contact: 10.03.2026 11:00"},
        {Ereignis::cloudErreichbar, "", "Cloud reachable again", ""},
        {Ereignis::speicherGesperrt, "/home/a/Documents/kelvaro.sqlite",
         "Data locked by another program, changes are held back",
         "/home/a/Documents/kelvaro.sqlite"},
        {Ereignis::speicherWiederGut, "/home/a/Documents/kelvaro.sqlite",
         "Saving works again, all changes saved", "/home/a/Documents/kelvaro.sqlite"},
    };
    for (const auto& f : faelle) {
        const QString text = QString::fromUtf8(f.text);
        SCOPED_TRACE(f.titel);
        m.gezeigt.clear();
        melde(f.ereignis, text);
        melde(f.ereignis, text);  // the same event delivered twice
        ASSERT_EQ(m.gezeigt.size(), 1u);
        EXPECT_EQ(m.gezeigt[0].first, QString::fromUtf8(f.titel));
        EXPECT_EQ(m.gezeigt[0].second, QString::fromUtf8(f.inhalt));
        // A minute later it is a new event of that kind.
        uhr().vorstellen(60);
        melde(f.ereignis, text);
        EXPECT_EQ(m.gezeigt.size(), 2u);
    }
    m.gezeigt.clear();
    melde(Ereignis::ladegrenzeErreicht, QStringLiteral("81%"));
    melde(Ereignis::neueFahrzeugdaten);
    EXPECT_EQ(m.gezeigt.size(), 1u) << "another text is another event; new data is not told";
}

TEST_F(TrayTest, AusgeschalteteArtSchweigtDieAnderenNicht) {
    Mitschrift& m = baue(true);
    lokaleEinstellungen::setze(LokalerSchluessel::meldungLadegrenze, false);
    lokaleEinstellungen::setze(LokalerSchluessel::meldungCloudErreichbar, false);
    melde(Ereignis::ladegrenzeErreicht, QStringLiteral("80%"));
    melde(Ereignis::cloudErreichbar);
    melde(Ereignis::programmLadestart, QStringLiteral("50%"));
    ASSERT_EQ(m.gezeigt.size(), 1u);
    EXPECT_EQ(m.gezeigt[0].first, "Charging program started charging");

    lokaleEinstellungen::setze(LokalerSchluessel::meldungLadegrenze, true);
    melde(Ereignis::ladegrenzeErreicht, QStringLiteral("80%"));
    EXPECT_EQ(m.gezeigt.size(), 2u);
}

TEST_F(TrayTest, OhneTrayNurWennDerBenachrichtigerZeigenKann) {
    baue(false);
    for (const bool kann : {false, true}) {
        auto mitschrift = std::make_unique<Mitschrift>(kann);
        Mitschrift& m = *mitschrift;
        app_->benachrichtigungen()->setzeBenachrichtiger(std::move(mitschrift));
        melde(Ereignis::befehlAufgegeben, kann ? QStringLiteral("b") : QStringLiteral("a"));
        EXPECT_EQ(m.gezeigt.size(), kann ? 1u : 0u);
    }
    // The program's own notifier: without a tray the desktop's notification
    // service stands in; with neither the message is dropped quietly.
    auto ersatz = std::make_unique<Mitschrift>();
    Mitschrift& e = *ersatz;
    TrayBenachrichtiger ohneTray(
        app_->tray()->symbol(), [] { return false; }, std::move(ersatz));
    EXPECT_TRUE(ohneTray.kannZeigen());
    ohneTray.zeige(QStringLiteral("t"), QStringLiteral("x"));
    ASSERT_EQ(e.gezeigt.size(), 1u);
    EXPECT_EQ(e.gezeigt[0].second, "x");
    TrayBenachrichtiger garNichts(nullptr, {}, nullptr);
    EXPECT_FALSE(garNichts.kannZeigen());
    garNichts.zeige(QStringLiteral("t"), QStringLiteral("x"));
}

// Trouble with the store after the start: the home screen says so for as long
// as it lasts (also when it began before the window was there), and each kind
// is notified once, as is its end.
TEST_F(TrayTest, SpeicherproblemZeigtDasFensterUndMeldetEsEinmal) {
    auto fremd = std::make_unique<Fremd>(DBservice::dateiPfad());
    fremd->sql("BEGIN IMMEDIATE");
    warte(insertElement(QStringLiteral("gesperrt")));

    Mitschrift& m = baue(true);
    auto* anzeige = app_->home()->findChild<Speicheranzeige*>();
    ASSERT_NE(anzeige, nullptr);
    EXPECT_TRUE(anzeige->isVisible()) << "the trouble began before the window";
    EXPECT_EQ(anzeige->art(), Ereignis::speicherGesperrt);
    const QStringList texte = [&] {
        QStringList t;
        for (const QLabel* l : anzeige->findChildren<QLabel*>()) {
            t << l->text();
        }
        return t;
    }();
    EXPECT_TRUE(texte.contains("Data locked by another program, changes are held back"));
    EXPECT_TRUE(texte.contains(DBservice::dateiPfad()));

    uhr().vorstellen(60);
    warte(insertElement(QStringLiteral("noch gesperrt")));
    EXPECT_TRUE(m.gezeigt.empty()) << "the same trouble is not told again";

    fremd.reset();
    uhr().vorstellen(60);
    warte(insertElement(QStringLiteral("frei")));
    EXPECT_FALSE(anzeige->isVisible());
    ASSERT_EQ(m.gezeigt.size(), 1u);
    EXPECT_EQ(m.gezeigt[0].first, "Saving works again, all changes saved");
    EXPECT_EQ(DBservice::ausstehend(), 0);

    // A kind told while the window is there shows at once.
    melde(Ereignis::speicherVoll, QStringLiteral("/x"));
    EXPECT_TRUE(anzeige->isVisible());
    EXPECT_EQ(anzeige->art(), Ereignis::speicherVoll);
    ASSERT_EQ(m.gezeigt.size(), 2u);
    EXPECT_EQ(m.gezeigt[1].first, "Disk full, changes are held back");
}

TEST_F(OhneAuto, TexteInAllenSprachen) {
    for (const char* code : {"de", "en", "es", "fr", "pl", "ro"}) {
        sprache(QString::fromLatin1(code));
        for (const Ereignis e :
             {Ereignis::ladegrenzeErreicht, Ereignis::programmLadestart, Ereignis::befehlAufgegeben,
              Ereignis::cloudUnerreichbar, Ereignis::cloudErreichbar, Ereignis::speicherGesperrt,
              Ereignis::speicherVoll, Ereignis::speicherNurLesbar, Ereignis::speicherFehler,
              Ereignis::speicherWiederGut}) {
            const auto t = Benachrichtigungen::texte(e, QStringLiteral("X1"));
            ASSERT_TRUE(t.has_value());
            EXPECT_FALSE(t->first.isEmpty()) << code;
            EXPECT_TRUE(t->second.contains("X1")) << code;
        }
        const AppLocalizations& sp = LocalizationExtension::sp(nullptr);
        for (const QString& s :
             {sp.beenden(), sp.fensterZeigen(), sp.jetztAktualisieren(), sp.ladenStoppen(),
              sp.laeuftImHintergrund(), sp.mitDemDesktopStarten(), sp.benachrichtigungen(),
              sp.speicherMeldungen()}) {
            EXPECT_FALSE(s.isEmpty()) << code;
        }
        EXPECT_TRUE(sp.autostartFehler(QStringLiteral("X2")).contains("X2")) << code;
    }
    EXPECT_FALSE(Benachrichtigungen::texte(Ereignis::neueFahrzeugdaten, {}).has_value());
}

// The window closed to the tray: the app's own minute cycle goes on and
// stops the charge at the limit, and the user is told once.
TEST_F(TrayTest, ImTrayStopptDerTaktAnDerLadegrenze) {
    globals::config->ladestartImmerAktiv = true;
    {
        szenario::Stumm stumm;
        szenario::speichere({"config"});
    }
    Mitschrift& m = baue(true);
    app_->fenster()->close();
    ASSERT_FALSE(app_->fenster()->isVisible());
    m.gezeigt.clear();

    laufeBis(um(0, 14, 30));
    const auto car = sim->car().report();
    EXPECT_FALSE(car.charging);
    EXPECT_GE(car.batteryLevel, 80);
    EXPECT_LE(car.batteryLevel, 81);
    const auto befehle = ladebefehle();
    ASSERT_GE(befehle.size(), 2u);
    EXPECT_TRUE(befehle.front().second);
    EXPECT_FALSE(befehle.back().second);
    EXPECT_FALSE(app_->fenster()->isVisible());

    int grenze = 0;
    for (const auto& [titel, text] : m.gezeigt) {
        grenze += titel == "Charge limit reached, charging stopped";
    }
    EXPECT_EQ(grenze, 1);
    EXPECT_EQ(app_->tray()->gezeigterStand(), car.batteryLevel);
    EXPECT_FALSE(app_->tray()->zeigtLaden());
}

// A second start of the program asks over the hand-over socket for the
// window: it comes back from the tray and is raised. What is no request
// gets no more than a refusal.
TEST_F(TrayTest, ZweiterStartHoltDasFensterAusDemTray) {
    using namespace std::chrono_literals;
    const QString laufzeit = dir.filePath(QStringLiteral("laufzeit"));
    ASSERT_TRUE(QDir().mkpath(laufzeit));
    QFile::setPermissions(laufzeit,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QByteArray vorher = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(laufzeit));
    baue(true);
    app_->fenster()->close();
    ASSERT_FALSE(app_->fenster()->isVisible());
    Uebergabestelle stelle(dir.path(), Laufart::fenster, *lauf_);
    stelle.setzeZeigen([this](const QString& aktivierung) { app_->fensterZeigen(aktivierung); });
    ASSERT_TRUE(stelle.oeffnen());
    EXPECT_EQ(QFileInfo(uebergabeAdresse(dir.path())).permissions() & 0x0077, 0)
        << "the socket is its owner's alone";
    // The second start blocks; here it runs beside this loop.
    const auto frage = [this](Json anfrage) {
        QFuture<std::optional<Json>> antwort = QtConcurrent::run(
            [this, anfrage] { return frageLaufendes(dir.path(), anfrage, 2s, 5s); });
        while (!antwort.isFinished()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        return antwort.result();
    };

    EXPECT_EQ(laufartAus(frage(Json{{"anfrage", "zeigen"}, {"aktivierung", "x y"}})),
              Laufart::fenster);
    EXPECT_TRUE(app_->fenster()->isVisible());
    EXPECT_FALSE(app_->fenster()->isMinimized());

    const std::optional<Json> unsinn = frage(Json{{"anfrage", "loeschen"}});
    ASSERT_TRUE(unsinn);
    EXPECT_EQ(unsinn->value("fehler", ""), "anfrage");
    const std::optional<Json> ohneDaten = frage(Json{{"anfrage", "anmeldung"}, {"fin", 1}});
    ASSERT_TRUE(ohneDaten);
    EXPECT_EQ(ohneDaten->value("fehler", ""), "anmeldung");
    EXPECT_FALSE(frage(Json{{"anfrage", std::string(20000, 'x')}})) << "an overlong line";
    stelle.schliessen();
    EXPECT_FALSE(QFile::exists(uebergabeAdresse(dir.path()))) << "the socket goes with it";
    if (vorher.isEmpty()) {
        qunsetenv("XDG_RUNTIME_DIR");
    } else {
        qputenv("XDG_RUNTIME_DIR", vorher);
    }
}

// Quit ends the event loop although closing the window only hides it. Last
// in the suite: the process has left its main loop afterwards.
TEST_F(TrayTest, BeendenEndetDasProgramm) {
    baue(true);
    QTimer::singleShot(0, aktion(Tray::Aktion::beenden), &QAction::trigger);
    // Should the quit be refused, the test ends with another code.
    QObject wache;
    QTimer::singleShot(10000, &wache, [] { QCoreApplication::exit(7); });
    EXPECT_EQ(QApplication::exec(), 0);
}

}  // namespace
