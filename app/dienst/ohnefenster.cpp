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
    p.addOptions({kopflos, status, json});
    // A mistyped option says what is wrong and how it is meant, and ends like
    // every other misuse of the command line.
    if (!p.parse(app.arguments())) {
        std::fprintf(stderr, "kelvaro: %s\n\n%s", qUtf8Printable(p.errorText()),
                     qUtf8Printable(p.helpText()));
        return 2;
    }
    p.process(app);
    if (p.isSet(kopflos) == p.isSet(status)) {
        std::fputs("kelvaro: choose one of --headless and --status\n", stderr);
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
    richteDienstausgabeEin();
    // The same lock as the window's: one program per store, whichever kind.
    if (!sperreInstanz(dokumente)) {
        diagnose(QStringLiteral("Kelvaro läuft bereits"), Vorrang::fehler);
        return 1;
    }
    installiereMongoZugang();
    Kopflos dienst(QCoreApplication::applicationVersion(), dokumente);
    return dienst.ausfuehren();
}
