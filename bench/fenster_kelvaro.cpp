// Kelvaro's start-up as the program runs it, on the store in the documents
// directory given as the first argument, with a cloud that never answers: a
// local port that accepts the connection and stays silent. Ends as soon as
// the window is first drawn and reports whether the loading overlay was on it.
#include <kelvaro_build.h>

#include <QApplication>
#include <QStyleFactory>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <cstdio>
#include <memory>

#include "cloud/cloudtransport.h"
#include "core/async.h"
#include "cycle/programmlauf.h"
#include "fensterbench.h"
#include "kit/ladescreen_service.h"
#include "shell/myapp.h"
#include "shell/myhomepage.h"
#include "shell/start.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    if (argc < 2) {
        std::fputs("usage: fenster_kelvaro DOCUMENTS_DIR\n", stderr);
        return 2;
    }
    if (std::freopen("/dev/null", "w", stdout) == nullptr) {
        return 1;
    }

    QTcpServer stumm;
    stumm.listen(QHostAddress::LocalHost);
    QList<QTcpSocket*> offen;
    QObject::connect(&stumm, &QTcpServer::newConnection, [&stumm, &offen] {
        while (QTcpSocket* s = stumm.nextPendingConnection()) {
            offen.append(s);
        }
    });
    cloud::setzeUmleitung(QStringLiteral("http://127.0.0.1:%1").arg(stumm.serverPort()));

    Programmlauf lauf(QString::fromLatin1(kelvaro::build::version),
                      QString::fromLocal8Bit(argv[1]));
    std::unique_ptr<MyApp> anwendung;
    std::unique_ptr<EndeBeiSichtbarkeit> ende;
    ohneWarten(starteAnwendung(anwendung, lauf));
    // Watches the window from the first turn of the event loop in which it exists.
    QTimer warten;
    QObject::connect(&warten, &QTimer::timeout, [&] {
        if (anwendung && !ende) {
            warten.stop();
            ende = std::make_unique<EndeBeiSichtbarkeit>(anwendung->fenster(), [&anwendung] {
                const bool ueberlagert = LadescreenService::anzahl(anwendung->home()) == 1;
                std::fprintf(stderr, "overlay %s\n", ueberlagert ? "shown" : "missing");
                return ueberlagert ? 0 : 3;
            });
        }
    });
    warten.start(0);
    return QApplication::exec();
}
