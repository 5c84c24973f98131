// Two installations of one car share a server account: a charge programme set
// on the second is carried out by the first one's minute cycle.
#include <gtest/gtest.h>
#include <QElapsedTimer>

#include "cloud/cloudtransport.h"
#include "cloudumgebung.h"
#include "core/async.h"
#include "cycle/sequenzen.h"
#include "ferretserver.h"
#include "server/mongodb.h"
#include "server/paarung.h"
#include "store/ladedaten.h"
#include "store/speicherdaten.h"
#include "szenarioumgebung.h"

// Readable times in failure messages.
inline void PrintTo(const QDateTime& t, std::ostream* os) {
    *os << t.toString(Qt::ISODate).toStdString();
}

namespace {

class ZweiInstallationen : public CloudTest, protected FerretJeSuite {
  protected:
    static void SetUpTestSuite() {
        app();
        starteFerret();
    }
    static void TearDownTestSuite() { beendeFerret(); }
    void SetUp() override {
        CloudTest::SetUp();
        ASSERT_NE(ferret, nullptr) << startFehler;
        installiereMongoZugang({ferret->caDatei()});
    }

    static QDateTime um(int stunde, int minute) {
        return QDateTime(start().date(), QTime(stunde, minute));
    }

    // The other installation's process, in this one: its own documents
    // directory and registry; the clock and the simulated cloud stay.
    void wechsleZu(const QString& dokumente) {
        warteAufHintergrund();
        globals::reset();
        globals::appDocumentsPath = dokumente;
        setzeUhr(uhr_);
        cloud::setzeUmleitung(sim->baseUrl());
        cloud::setzeZeitlimit(2000);
        installiereMongoZugang({ferret->caDatei()});
    }

    static void warteAufHintergrund() {
        QElapsedTimer t;
        t.start();
        while (laufendeHintergrundAufgaben() > 0 && t.elapsed() < 20000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
    }

    // Minute cycles of the first installation's scheduler.
    void laufeBis(const QDateTime& bis) {
        szenario::Stumm stumm;
        EXPECT_EQ(szenario::laufeBis(uhr(), *lauf, bis), 0);
    }
    void TearDown() override {
        lauf.reset();
        CloudTest::TearDown();
    }

    std::vector<std::pair<QDateTime, bool>> ladebefehle() const {
        std::vector<std::pair<QDateTime, bool>> l;
        for (const auto& e : sim->journal().of(carsim::Endpoint::ChargeCommand)) {
            l.emplace_back(e.time, e.body.contains("\"resume\""));
        }
        return l;
    }

    std::unique_ptr<Programmlauf> lauf;
};

TEST_F(ZweiInstallationen, ProgrammeSetOnOneIsCarriedOutByTheOther) {
    const ConfigProxyServer konto =
        ferret->legeKontoAn(QStringLiteral("familienauto"), QStringLiteral("Kv-Geheim-auto"));
    ASSERT_EQ(warte(mongoZugang()->createCollections(konto)), QStringLiteral("ok"));

    // The first installation runs beside the car, charging only by programme.
    const QString erste = dir.path();
    globals::config->ladestartImmerAktiv = false;
    globals::configProxyServer.set(konto);
    {
        szenario::Stumm stumm;
        szenario::speichere({"proxydaten", "config", "ladeKlimaKonfig", "daciaAnmeldedaten"});
        lauf = szenario::starteProgramm(QStringLiteral("1.0.0"), erste);
    }
    laufeBis(um(12, 10));
    ASSERT_TRUE(ladebefehle().empty());

    // The second one pairs with the account and sets a programme.
    QTemporaryDir zweite;
    wechsleZu(zweite.path());
    globals::configProxyServer.set(konto);
    warte(copyMongoLokal());
    ASSERT_FALSE(globals::config->ladestartImmerAktiv);
    globals::ladeKlimaKonfig->ladeProgrammArt = LadeProgrammArt::Beginnen_am;
    globals::ladeKlimaKonfig->ladenDatumZeit = um(12, 30);
    warte(speicherDaten(Schluessel::ladeKlimaKonfig));

    // The first one's cycle takes the programme from the server and starts the
    // charge. Its registry still holds its server settings from the last cycle.
    wechsleZu(erste);
    warte(ladeDaten(Schluessel::proxydaten));
    laufeBis(um(12, 40));
    const auto befehle = ladebefehle();
    ASSERT_FALSE(befehle.empty());
    EXPECT_TRUE(befehle.front().second);
    EXPECT_EQ(befehle.front().first, um(12, 30)) << "in the programme's own minute";
    EXPECT_TRUE(sim->car().report().charging);
}

}  // namespace
