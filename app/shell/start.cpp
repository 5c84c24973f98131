#include "shell/start.h"

#include <exception>

#include "core/ausgabe.h"
#include "cycle/programmlauf.h"
#include "kit/dialoge.h"
#include "shell/mongokonto.h"
#include "shell/myapp.h"
#include "shell/myhomepage.h"
#include "store/dbservice.h"
#include "store/schluessel.h"

namespace {

// The start-up loads only what it needs itself. The cards show more; while
// the first evaluation waits for the cloud they show what the store holds,
// read from the local store alone so that no server is waited for here.
void ladeAnzeigeLokal() {
    for (const Schluessel key :
         {Schluessel::daciaAnmeldedaten, Schluessel::proxydaten, Schluessel::ladeKlimaKonfig,
          Schluessel::statistik, Schluessel::batteryStatus, Schluessel::cockpit,
          Schluessel::location, Schluessel::hvacStatus}) {
        try {
            zeile(key).ladeLokal();
        } catch (const std::exception& e) {
            ausgabe(QStringLiteral("Start: ") + text(key) + QStringLiteral(": ") +
                    QString::fromUtf8(e.what()));
        }
    }
}

QCoro::Task<> zeigeFenster(std::unique_ptr<MyApp>& app, Programmlauf& lauf) {
    ladeAnzeigeLokal();
    app = std::make_unique<MyApp>();
    app->fenster()->show();
    // What the store had to do at the open (a file set aside, a read-only
    // store, a table made anew) the user reads once, over the window.
    const QStringList hinweise = DBservice::hinweise();
    if (!hinweise.isEmpty()) {
        showAlertDialog(app->fenster(), QStringLiteral("Kelvaro"),
                        hinweise.join(QLatin1Char('\n')));
    }
    co_await app->home()->startAbwarten(lauf);
}

}  // namespace

std::function<QCoro::Task<>()> fensterAufbauen(std::unique_ptr<MyApp>& app, Programmlauf& lauf) {
    // The server screen reaches the server account only through the run.
    lauf.setzeServerkonto(std::make_shared<MongoKonto>());
    return [&app, &lauf]() -> QCoro::Task<> { return zeigeFenster(app, lauf); };
}

QCoro::Task<> starteAnwendung(std::unique_ptr<MyApp>& app, Programmlauf& lauf) {
    co_await lauf.starte(fensterAufbauen(app, lauf));
}
