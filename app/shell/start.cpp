#include "shell/start.h"

#include <exception>

#include "core/ausgabe.h"
#include "cycle/sequenzen.h"
#include "shell/myapp.h"
#include "shell/myhomepage.h"

QCoro::Task<> starteAnwendung(std::unique_ptr<MyApp>& app, QString version, QString dokumente) {
    try {
        co_await programmStartLaden(version, dokumente);
    } catch (const std::exception& e) {
        // The window opens all the same, on the defaults of what could not be read.
        ausgabe(QStringLiteral("Start: ") + QString::fromUtf8(e.what()));
    }
    app = std::make_unique<MyApp>();
    app->fenster()->show();
    co_await app->home()->ersteAuswertung();
}
