#include <qcoro/qcorosignal.h>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QToolButton>
#include <cstdio>
#include <cstdlib>

#include "cycle/programmlauf.h"
#include "ferretserver.h"
#include "kit/ladescreen_service.h"
#include "kit/navigator.h"
#include "kit/passwortfeld.h"
#include "kit/schiebeschalter.h"
#include "kit/titelleiste.h"
#include "l10n/localization_extension.h"
#include "oberflaeche.h"
#include "screens/form_proxyconfig.h"
#include "server/mongodb.h"
#include "shell/mongokonto.h"
#include "shell/myapp.h"
#include "shell/myhomepage.h"
#include "store/dbservice.h"

// Every password of this suite carries the marker "Kv-Geheim"; CTest fails
// the suite when it or a connection string shows in its output.

void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace {

// FerretDB refuses the roles a new user is created with; this account makes
// the user the way the suite makes its own accounts and is the real one in
// everything else.
class KontoOhneRollen : public MongoKonto {
  public:
    explicit KontoOhneRollen(FerretServer& ferret) : ferret_(ferret) {}
    QCoro::Task<QString> anlegen(ConfigProxyServer konto) override {
        ferret_.legeKontoAn(konto.dbUserName, konto.dbPasswort);
        co_return QStringLiteral("ok");
    }

  private:
    FerretServer& ferret_;
};

struct Meldung {
    QString titel, text, knopf;
    bool operator==(const Meldung&) const = default;
};

void PrintTo(const Meldung& m, std::ostream* os) {
    *os << '{' << m.titel.toStdString() << " | " << m.text.toStdString() << '}';
}

class ServerBildschirm : public OberflaechenTest, protected FerretJeSuite {
  protected:
    static void SetUpTestSuite() {
        app();
        starteFerret();
    }
    static void TearDownTestSuite() { beendeFerret(); }

    void SetUp() override {
        OberflaechenTest::SetUp();
        ASSERT_NE(ferret, nullptr) << startFehler;
        installiereMongoZugang({ferret->caDatei()});
        Programmlauf::aktuell().setzeServerkonto(std::make_shared<MongoKonto>());
        fenster = std::make_unique<MyApp>();
        fenster->fenster()->show();
        fenster->fenster()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(fenster->fenster()));
    }
    void TearDown() override {
        // The opener's awaited push ends before the window goes.
        if (fenster) {
            if (Bildschirm* oben = fenster->navigator()->oben()) {
                oben->schliessen();
            }
            grundlast = 0;
            serverAbwarten();
        }
        fenster.reset();
        OberflaechenTest::TearDown();
    }

    ConfigProxyServer neuesKonto(bool erzeugt = true) {
        static int nummer = 0;
        ++nummer;
        ConfigProxyServer k = ferret->legeKontoAn(QStringLiteral("schirm%1").arg(nummer),
                                                  QStringLiteral("Kv-Geheim-s%1").arg(nummer));
        k.userErzeugt = erzeugt;
        k.proxyBenutzen = false;
        return k;
    }

    // Opens the screen from the home menu, as the user does.
    FormServerConfig* oeffne() {
        fenster->home()->menueGewaehlt(QStringLiteral("Konfiguration-Server"));
        auto* schirm = qobject_cast<FormServerConfig*>(fenster->navigator()->oben());
        EXPECT_NE(schirm, nullptr);
        return schirm;
    }

    // The server's steps run on worker threads; the event loop waits for them.
    void serverAbwarten() const {
        QElapsedTimer t;
        t.start();
        while (laufendeHintergrundAufgaben() > grundlast && t.elapsed() < 30000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QThread::msleep(2);
        }
        QCoreApplication::processEvents();
    }

    void klick(QAbstractButton* knopf) {
        grundlast = laufendeHintergrundAufgaben();
        QTest::mouseClick(knopf, Qt::LeftButton);
        serverAbwarten();
        EXPECT_EQ(LadescreenService::anzahl(fenster->home()), 0) << "overlay left open";
    }

    // The open message, closed with its button.
    static Meldung meldung() {
        auto* d = offenerDialog(QStringLiteral("alertDialog"));
        if (d == nullptr) {
            return {QStringLiteral("(kein Dialog)"), {}, {}};
        }
        auto* knopf = d->findChild<QPushButton*>();
        Meldung m{d->findChild<QLabel*>(QStringLiteral("titel"))->text(),
                  d->findChild<QLabel*>(QStringLiteral("nachricht"))->text(), knopf->text()};
        QTest::mouseClick(knopf, Qt::LeftButton);
        QCoreApplication::processEvents();
        return m;
    }

    static ConfigProxyServer gespeichert() {
        return DBservice::lies<ConfigProxyServer>(sammlungen::ConfigServerDB);
    }

    std::optional<Json> vomServer(const ConfigProxyServer& k, const QString& sammlung) {
        MongoOeffnung o = warte(
            mongoZugang()->openDB(k.dbAdresse, k.dbPort, k.dbUserName, k.dbPasswort, k.dbUserName));
        EXPECT_TRUE(o.fehler.isEmpty()) << o.fehler.toStdString();
        if (!o.verbindung) {
            return std::nullopt;
        }
        std::optional<Json> d = warte(o.verbindung->loadData(sammlung));
        o.verbindung->close();
        return d;
    }

    std::unique_ptr<MyApp> fenster;
    // Tasks of the window that run on (the home screen's own) are not waited for.
    int grundlast = 0;
};

TEST_F(ServerBildschirm, TestAnmeldungZeigtErfolgUndFehler) {
    globals::configProxyServer.set(neuesKonto());
    FormServerConfig* s = oeffne();
    ASSERT_TRUE(s);
    EXPECT_EQ(s->hauptKnopf()->text(), "Test Anmeldung");
    EXPECT_EQ(s->titelleiste()->titel(), "Proxy ist aus");
    EXPECT_FALSE(s->oeffentlicherUser()->isVisible());
    EXPECT_TRUE(s->passwortKnopf()->isVisible());

    struct Fall {
        const char* passwort;
        const char* adresse;
        Meldung erwartet;
    };
    const QString ok = QStringLiteral("ok");
    const Fall faelle[] = {
        {nullptr, nullptr, {"Datenbank Test", "Anmeldung ok", ok}},
        {"Kv-Geheim-falsch", nullptr, {"Datenbank Problem", "Authentication failed.", ok}},
        {nullptr,
         "kelvaro-test.invalid",
         {"Datenbank Problem", "Proxy error: Failed host lookup", ok}},
    };
    const QString richtig = s->bearbeitet().dbPasswort;
    for (const Fall& f : faelle) {
        s->passwort()->feld()->setText(f.passwort ? QString::fromUtf8(f.passwort) : richtig);
        s->adresse()->setText(f.adresse ? QString::fromUtf8(f.adresse)
                                        : QStringLiteral("127.0.0.1"));
        klick(s->hauptKnopf());
        EXPECT_EQ(meldung(), f.erwartet);
    }
    // A test changes nothing stored.
    EXPECT_EQ(globals::configProxyServer->dbPasswort, richtig);
}

TEST_F(ServerBildschirm, ZweithandyKoppelnUebernimmtDieDatenDerErsten) {
    ConfigProxyServer erste = neuesKonto();
    erste.proxyBenutzen = true;
    // The first installation's records on the server.
    Config c = Config::create();
    c.ladebegrenzung = 70;
    MongoOeffnung o = warte(mongoZugang()->openDB(erste.dbAdresse, erste.dbPort, erste.dbUserName,
                                                  erste.dbPasswort, erste.dbUserName));
    ASSERT_TRUE(o.verbindung);
    warte(o.verbindung->saveData(QStringLiteral("config"), c.toJson()));
    warte(o.verbindung->saveData(QStringLiteral("proxydaten"), erste.toJson()));
    // The car as the first installation last saw it: pairing ends by loading it.
    BatteryStatus akku = BatteryStatus::create();
    akku.batteryLevel = 42;
    warte(o.verbindung->saveData(QStringLiteral("batteryStatus"), akku.toJson()));
    o.verbindung->close();

    FormServerConfig* s = oeffne();
    ASSERT_TRUE(s);
    EXPECT_EQ(s->hauptKnopf()->text(), "User Anlegen");
    EXPECT_TRUE(s->oeffentlicherUser()->isVisible());
    klick(s->zweithandySchalter());
    EXPECT_FALSE(s->oeffentlicherUser()->isVisible());
    EXPECT_TRUE(s->userSchalter()->isChecked());
    EXPECT_EQ(s->hauptKnopf()->text(), "Zweithandy koppeln");

    s->loginName()->clear();
    QTest::keyClicks(s->loginName(), erste.dbUserName);
    s->passwort()->feld()->setText(erste.dbPasswort);
    s->adresse()->setText(erste.dbAdresse);
    s->port()->setText(erste.dbPort);
    klick(s->hauptKnopf());
    EXPECT_EQ(meldung(), (Meldung{"Zweithandy", "Anmeldung ok", "ok"}));
    EXPECT_EQ(globals::config->ladebegrenzung, 70);
    EXPECT_TRUE(globals::configProxyServer->proxyBenutzen);
    EXPECT_EQ(s->titelleiste()->titel(), "Proxy ist Aktiv");
    EXPECT_EQ(s->hauptKnopf()->text(), "Test Anmeldung");
    EXPECT_EQ(DBservice::lies<Config>(sammlungen::ConfigDB).ladebegrenzung, 70);
    EXPECT_EQ(globals::autoInfos->batteryStatus.batteryLevel, 42);
}

TEST_F(ServerBildschirm, PasswortAendernSpeichertNurNachOk) {
    const ConfigProxyServer k = neuesKonto();
    globals::configProxyServer.set(k);
    FormServerConfig* s = oeffne();
    ASSERT_TRUE(s);
    const QString neu = QStringLiteral("Kv-Geheim-neu:@/");
    s->passwort()->feld()->setText(neu);
    klick(s->passwortKnopf());
    EXPECT_EQ(meldung(), (Meldung{"Datenbank", "Passwort Änderung ok.", "ok"}));
    EXPECT_EQ(globals::configProxyServer->dbPasswort, neu);
    EXPECT_EQ(gespeichert().dbPasswort, neu);
    ConfigProxyServer mitNeuem = k;
    mitNeuem.dbPasswort = neu;
    EXPECT_EQ(warte(mongoZugang()->testeZugang(mitNeuem)), QString());

    // The stored password no longer opens the account: the server says so, nothing is stored.
    globals::configProxyServer->dbPasswort = QStringLiteral("Kv-Geheim-alt");
    s->passwort()->feld()->setText(QStringLiteral("Kv-Geheim-dritt"));
    klick(s->passwortKnopf());
    EXPECT_EQ(meldung(), (Meldung{"Datenbank", "Authentication failed.", "ok"}));
    EXPECT_EQ(globals::configProxyServer->dbPasswort, "Kv-Geheim-alt");
    EXPECT_EQ(gespeichert().dbPasswort, neu);
}

TEST_F(ServerBildschirm, ProxySchalterSpeichertProxydaten) {
    const ConfigProxyServer k = neuesKonto(false);
    globals::configProxyServer.set(k);
    FormServerConfig* s = oeffne();
    ASSERT_TRUE(s);

    klick(s->proxySchalter());
    EXPECT_EQ(meldung(), (Meldung{"Proxy Fehler", "Erst User Erzeugen", "ok"}));
    EXPECT_FALSE(s->proxySchalter()->isChecked());
    EXPECT_FALSE(globals::configProxyServer->proxyBenutzen);

    klick(s->userSchalter());
    klick(s->proxySchalter());
    EXPECT_TRUE(s->proxySchalter()->isChecked());
    EXPECT_EQ(s->titelleiste()->titel(), "Proxy ist Aktiv");
    EXPECT_TRUE(gespeichert().proxyBenutzen);
    std::optional<Json> server = vomServer(k, QStringLiteral("proxydaten"));
    ASSERT_TRUE(server);
    EXPECT_TRUE(ConfigProxyServer::fromJson(*server).proxyBenutzen);

    // Off: the server is told first, then the record is saved locally only.
    klick(s->proxySchalter());
    EXPECT_FALSE(s->proxySchalter()->isChecked());
    EXPECT_EQ(s->titelleiste()->titel(), "Proxy ist aus");
    EXPECT_FALSE(gespeichert().proxyBenutzen);
    server = vomServer(k, QStringLiteral("proxydaten"));
    ASSERT_TRUE(server);
    EXPECT_FALSE(ConfigProxyServer::fromJson(*server).proxyBenutzen);
    EXPECT_EQ(offenerDialog(QStringLiteral("alertDialog")), nullptr);
}

// FerretDB takes no roles: its refusal is what a user of such a server sees.
TEST_F(ServerBildschirm, UserAnlegenZeigtDieAblehnungDesServers) {
    ConfigProxyServer k =
        ferret->konto(QStringLiteral("neuerwagen"), QStringLiteral("Kv-Geheim-n"));
    k.proxyBenutzen = false;
    globals::configProxyServer.set(k);
    FormServerConfig* s = oeffne();
    ASSERT_TRUE(s);
    klick(s->hauptKnopf());
    const Meldung m = meldung();
    EXPECT_EQ(m.titel, "Datenbank User anlegen Fehler:");
    EXPECT_TRUE(m.text.startsWith(QStringLiteral("createUser: support for field \"roles\"")))
        << m.text.toStdString();
    EXPECT_EQ(m.knopf, "OK");
    EXPECT_FALSE(s->userSchalter()->isChecked());
    EXPECT_EQ(s->hauptKnopf()->text(), "User Anlegen");
}

TEST_F(ServerBildschirm, UserAnlegenMarkiertUndSpeichertDasKonto) {
    Programmlauf::aktuell().setzeServerkonto(std::make_shared<KontoOhneRollen>(*ferret));
    ConfigProxyServer k =
        ferret->konto(QStringLiteral("angelegterwagen"), QStringLiteral("Kv-Geheim-a"));
    k.proxyBenutzen = false;
    globals::configProxyServer.set(k);
    FormServerConfig* s = oeffne();
    ASSERT_TRUE(s);
    klick(s->hauptKnopf());
    EXPECT_TRUE(s->userSchalter()->isChecked());
    EXPECT_NE(s->hauptKnopf()->text(), "User Anlegen");
    EXPECT_TRUE(globals::configProxyServer->userErzeugt);
    EXPECT_TRUE(gespeichert().userErzeugt);
    EXPECT_EQ(gespeichert().dbUserName, "angelegterwagen");
    EXPECT_EQ(warte(mongoZugang()->testeZugang(k)), QString());
}

TEST_F(ServerBildschirm, UserLoeschenSchaltetAllesAus) {
    ConfigProxyServer k = neuesKonto();
    k.proxyBenutzen = true;
    globals::configProxyServer.set(k);
    FormServerConfig* s = oeffne();
    ASSERT_TRUE(s);
    klick(s->loeschenKnopf());
    EXPECT_EQ(meldung(), (Meldung{"Datenbank", "Löschen User ok.", "ok"}));
    EXPECT_FALSE(globals::configProxyServer->userErzeugt);
    EXPECT_FALSE(globals::configProxyServer->proxyBenutzen);
    EXPECT_FALSE(gespeichert().userErzeugt);
    EXPECT_EQ(s->hauptKnopf()->text(), "User Anlegen");
    EXPECT_EQ(warte(mongoZugang()->testeZugang(k)), QStringLiteral("Authentication failed."));
}

// A server that does not answer: the overlay says what runs and, after a
// few seconds, lets the user stop waiting. The screen then stays as after a
// failure; the server's late answer changes nothing on it.
TEST_F(ServerBildschirm, KontobefehlLaesstSichAufgeben) {
    using namespace std::chrono_literals;
    struct HaengendesKonto : MongoKonto {
        QObject tor;
        QCoro::Task<QString> loeschen(ConfigProxyServer) override {
            co_await qCoro(&tor, &QObject::objectNameChanged);
            co_return QStringLiteral("ok");
        }
    };
    auto konto = std::make_shared<HaengendesKonto>();
    Programmlauf::aktuell().setzeServerkonto(konto);
    ConfigProxyServer k = neuesKonto();
    k.proxyBenutzen = true;
    globals::configProxyServer.set(k);
    FormServerConfig* s = oeffne();
    ASSERT_TRUE(s);
    grundlast = laufendeHintergrundAufgaben();
    QTest::mouseClick(s->loeschenKnopf(), Qt::LeftButton);
    wartenAufgeben(s, QStringLiteral("Läuft: User Löschen"));
    EXPECT_EQ(meldung(),
              (Meldung{"Datenbank", LocalizationExtension::sp(s).wartenAbgebrochen(), "ok"}));
    EXPECT_TRUE(globals::configProxyServer->userErzeugt);
    EXPECT_TRUE(globals::configProxyServer->proxyBenutzen);
    EXPECT_EQ(s->hauptKnopf()->text(), "Test Anmeldung");

    konto->tor.setObjectName(QStringLiteral("auf"));
    serverAbwarten();
    EXPECT_EQ(meldung().titel, "(kein Dialog)");
    EXPECT_TRUE(globals::configProxyServer->userErzeugt);
}

// Deleting removes the stored account, not the one the fields show meanwhile.
TEST_F(ServerBildschirm, UserLoeschenNimmtDasGespeicherteKonto) {
    const ConfigProxyServer k = neuesKonto();
    const ConfigProxyServer andere = neuesKonto();
    globals::configProxyServer.set(k);
    FormServerConfig* s = oeffne();
    ASSERT_TRUE(s);
    s->loginName()->clear();
    QTest::keyClicks(s->loginName(), andere.dbUserName);
    s->passwort()->feld()->setText(andere.dbPasswort);
    klick(s->loeschenKnopf());
    EXPECT_EQ(meldung(), (Meldung{"Datenbank", "Löschen User ok.", "ok"}));
    EXPECT_EQ(warte(mongoZugang()->testeZugang(k)), QStringLiteral("Authentication failed."));
    EXPECT_EQ(warte(mongoZugang()->testeZugang(andere)), QString()) << "the other one stays";
}

TEST_F(ServerBildschirm, LoginNameNurBuchstabenUndZiffernVerlassenSpeichert) {
    ConfigProxyServer k = neuesKonto();
    k.proxyBenutzen = true;
    globals::configProxyServer.set(k);
    FormServerConfig* s = oeffne();
    ASSERT_TRUE(s);
    s->loginName()->clear();
    QTest::keyClicks(s->loginName(), QStringLiteral("ab-c d"));
    // QTest types ASCII only; an umlaut comes as the key event a keyboard sends.
    QKeyEvent umlaut(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QStringLiteral("ü"));
    QApplication::sendEvent(s->loginName(), &umlaut);
    QTest::keyClicks(s->loginName(), QStringLiteral("1"));
    EXPECT_EQ(s->loginName()->text(), "abcd1");

    EXPECT_EQ(s->passwort()->feld()->echoMode(), QLineEdit::Password);
    QTest::mouseClick(s->passwort()->auge(), Qt::LeftButton);
    EXPECT_EQ(s->passwort()->feld()->echoMode(), QLineEdit::Normal);

    // Turning the account off turns server use off in the screen; leaving saves both.
    klick(s->logSchalter());
    klick(s->userSchalter());
    EXPECT_FALSE(s->proxySchalter()->isChecked());
    EXPECT_TRUE(globals::configProxyServer->proxyBenutzen);  // only the screen so far
    EXPECT_NE(gespeichert().dbUserName, "abcd1");
    grundlast = laufendeHintergrundAufgaben();
    QTest::keyClick(s->loginName(), Qt::Key_Escape);
    serverAbwarten();
    EXPECT_EQ(fenster->navigator()->oben(), nullptr);
    const ConfigProxyServer g = gespeichert();
    EXPECT_EQ(g.dbUserName, "abcd1");
    EXPECT_FALSE(g.userErzeugt);
    EXPECT_FALSE(g.proxyBenutzen);
    EXPECT_TRUE(g.deleteServerLog);
    EXPECT_EQ(*globals::configProxyServer, g);
}

// A deployment of its own typed into the connection string field: the login
// test and the saves go through it, the field hides its text like a
// password, and leaving the screen keeps the string in the local settings
// only, without the user name and password it carried.
TEST_F(ServerBildschirm, VerbindungsStringFuehrtZumServer) {
    ConfigProxyServer k = neuesKonto();
    k.proxyBenutzen = true;
    globals::configProxyServer.set(k);
    FormServerConfig* s = oeffne();
    ASSERT_TRUE(s);
    EXPECT_EQ(s->verbindungsString()->feld()->echoMode(), QLineEdit::Password);
    EXPECT_FALSE(s->verbindungsString()->feld()->placeholderText().isEmpty());
    s->adresse()->setText(QStringLiteral("kelvaro-test.invalid"));
    const QString ohne = QStringLiteral("mongodb://127.0.0.1:%1/?authSource=admin&appname=zweiter")
                             .arg(ferret->port());
    QTest::keyClicks(
        s->verbindungsString()->feld(),
        QString(ohne).replace(QStringLiteral("//"), QStringLiteral("//jemand:Kv-Geheim-fremd@")));
    klick(s->hauptKnopf());
    EXPECT_EQ(meldung(), (Meldung{"Datenbank Test", "Anmeldung ok", "ok"}));

    // Back, as the title bar's arrow does (the message took the focus with it).
    grundlast = laufendeHintergrundAufgaben();
    s->zurueck();
    serverAbwarten();
    EXPECT_EQ(fenster->navigator()->oben(), nullptr);
    EXPECT_EQ(gespeichert().verbindungsString, ohne);
    EXPECT_EQ(globals::configProxyServer->verbindungsString, ohne);
    // The leave saved through the string; the server's copy of the settings has no trace of it.
    k.dbAdresse = QStringLiteral("127.0.0.1");
    const std::optional<Json> server = vomServer(k, QStringLiteral("proxydaten"));
    ASSERT_TRUE(server);
    EXPECT_EQ(server->value("dbAdresse", ""), "kelvaro-test.invalid");
    EXPECT_FALSE(server->contains("verbindungsString"));
}

}  // namespace

// Ends the process right after the report: at normal exit, Qt's input
// devices made for the test's mouse clicks are destroyed after the
// application they belong to, which crashes a finished, passed run.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    const int ergebnis = RUN_ALL_TESTS();
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(ergebnis);
}
