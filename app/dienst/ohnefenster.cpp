#include "dienst/ohnefenster.h"

#include <kelvaro_build.h>

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QStandardPaths>
#include <QTextStream>
#include <cstdio>

#include "cloud/cloudtransport.h"
#include "core/ausgabe.h"
#include "core/clock.h"
#include "dienst/kopflos.h"
#include "dienst/statusausgabe.h"
#include "server/mongodb.h"
#include "store/instanzsperre.h"

bool ohneFenster(int argc, char* argv[]) {
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        for (const char* option :
             {"--headless", "--status", "--help", "-h", "--help-all", "--version", "-v"}) {
            if (arg == option) {
                return true;
            }
        }
    }
    return false;
}

void richteProgrammEin(const Pruefvorgaben& vorgaben) {
    QCoreApplication::setApplicationName(QStringLiteral("Kelvaro"));
    QCoreApplication::setApplicationVersion(QString::fromLatin1(kelvaro::build::version));
    if (!vorgaben.cloudUmleitung.isEmpty()) {
        cloud::setzeUmleitung(vorgaben.cloudUmleitung);
    }
    if (vorgaben.uhr) {
        setzeUhr(vorgaben.uhr);
    }
}

int ohneFensterAusfuehren(int argc, char* argv[], const Pruefvorgaben& vorgaben) {
    QCoreApplication app(argc, argv);
    richteProgrammEin(vorgaben);

    QCommandLineParser p;
    p.setApplicationDescription(
        QStringLiteral("Watches and controls the charging and climate of a Dacia electric car.\n"
                       "Without options the window opens."));
    p.addHelpOption();
    p.addVersionOption();
    const QCommandLineOption kopflos(
        {QStringLiteral("headless")},
        QStringLiteral("Run the start-up and the minute cycle without a window (as a service); "
                       "logs to standard error, ends cleanly on SIGTERM."));
    const QCommandLineOption status(
        {QStringLiteral("status")},
        QStringLiteral("Print the current records, one \"key: value\" line each, and exit."));
    p.addOptions({kopflos, status});
    p.process(app);
    if (p.isSet(kopflos) == p.isSet(status)) {
        std::fputs("kelvaro: choose one of --headless and --status\n", stderr);
        return 2;
    }

    const QString dokumente = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (p.isSet(status)) {
        QTextStream aus(stdout);
        QTextStream fehler(stderr);
        return statusAusgeben(dokumente, aus, fehler);
    }
    // The same lock as the window's: one program per store, whichever kind.
    if (!sperreInstanz(dokumente)) {
        diagnose(QStringLiteral("Kelvaro läuft bereits"));
        return 1;
    }
    installiereMongoZugang();
    Kopflos dienst(QCoreApplication::applicationVersion(), dokumente);
    return dienst.ausfuehren();
}
