#include "shell/start.h"

#include <exception>

#include "core/ausgabe.h"
#include "cycle/sequenzen.h"
#include "shell/myapp.h"
#include "shell/myhomepage.h"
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

}  // namespace

QCoro::Task<> starteAnwendung(std::unique_ptr<MyApp>& app, QString version, QString dokumente) {
    try {
        co_await programmStartLaden(version, dokumente);
    } catch (const std::exception& e) {
        // The window opens all the same, on the defaults of what could not be read.
        ausgabe(QStringLiteral("Start: ") + QString::fromUtf8(e.what()));
    }
    ladeAnzeigeLokal();
    app = std::make_unique<MyApp>();
    app->fenster()->show();
    co_await app->home()->ersteAuswertung();
}
