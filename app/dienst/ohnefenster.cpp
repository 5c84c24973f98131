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
#include "dienst/terminalanmeldung.h"
#include "server/mongodb.h"
#include "store/instanzsperre.h"

namespace {

// Qt's own options for a window, with one dash or two: the window keeps them.
// These take a value, as "-style fusion" or "-style=fusion".
constexpr const char* fensteroptionenMitWert[] = {"platform",
                                                  "platformpluginpath",
                                                  "platformtheme",
                                                  "plugin",
                                                  "qwindowgeometry",
                                                  "qwindowicon",
                                                  "qwindowtitle",
                                                  "display",
                                                  "geometry",
                                                  "style",
                                                  "stylesheet",
                                                  "session",
                                                  "name",
                                                  "title",
                                                  "qmljsdebugger"};
constexpr const char* fensteroptionen[] = {"reverse", "widgetcount", "nograb", "dograb", "sync"};

bool enthalten(const auto& namen, const QByteArray& name) {
    for (const char* n : namen) {
        if (name == n) {
            return true;
        }
    }
    return false;
}

}  // namespace

bool ohneFenster(int argc, char* argv[]) {
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        if (!arg.startsWith('-') || arg == "-") {
            continue;
        }
        QByteArray name = arg.mid(arg.startsWith("--") ? 2 : 1);
        const qsizetype gleich = name.indexOf('=');
        const bool wertDabei = gleich >= 0;
        name.truncate(wertDabei ? gleich : name.size());
        if (enthalten(fensteroptionenMitWert, name)) {
            i += wertDabei ? 0 : 1;
        } else if (!enthalten(fensteroptionen, name)) {
            // One of the modes, help or version, or an option nobody knows:
            // the lean part reports that one with its usage, and no display is
            // needed to say so.
            return true;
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
    const QCommandLineOption json(
        {QStringLiteral("json")},
        QStringLiteral("With --status: the same facts as one JSON object, unknown ones as null."));
    const QCommandLineOption anmeldung(
        {QStringLiteral("login")},
        QStringLiteral("Set up the cloud login from a terminal: asks for the login name, the "
                       "password (not shown; read from standard input when that is no "
                       "terminal, never from the command line), the VIN and the country, "
                       "tests the login and saves it when it goes through. Beside a running "
                       "window or service, that one tests and saves it."));
    p.addOptions({kopflos, status, json, anmeldung});
    // A mistyped option says what is wrong and how it is meant, and ends like
    // every other misuse of the command line.
    if (!p.parse(app.arguments())) {
        std::fprintf(stderr, "kelvaro: %s\n\n%s", qUtf8Printable(p.errorText()),
                     qUtf8Printable(p.helpText()));
        return 2;
    }
    p.process(app);
    if (int(p.isSet(kopflos)) + int(p.isSet(status)) + int(p.isSet(anmeldung)) != 1) {
        std::fputs("kelvaro: choose one of --headless, --status and --login\n", stderr);
        return 2;
    }
    if (p.isSet(json) && !p.isSet(status)) {
        std::fputs("kelvaro: --json goes with --status\n", stderr);
        return 2;
    }

    const QString dokumente = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (p.isSet(status)) {
        QTextStream aus(stdout);
        QTextStream fehler(stderr);
        return statusAusgeben(dokumente, aus, fehler,
                              p.isSet(json) ? Statusform::json : Statusform::zeilen);
    }
    if (p.isSet(anmeldung)) {
        return anmeldungEinrichten(dokumente, QCoreApplication::applicationVersion());
    }
    richteDienstausgabeEin();
    // The same lock as the window's: one program per store, whichever kind.
    // The service started beside the window waits for it rather than fail,
    // which under systemd would only restart it again and again.
    if (!sperreInstanz(dokumente) && !speicherAbwarten(dokumente)) {
        return 0;
    }
    installiereMongoZugang();
    Kopflos dienst(QCoreApplication::applicationVersion(), dokumente);
    return dienst.ausfuehren();
}
