/*
 * Decides from the raw arguments whether the program runs with a window, as a service or just to
 * print the status, and carries that run through to its exit status. The choice comes first
 * because each branch builds its own application object. Window and service then follow the same
 * order: names and overrides, the store's lock, the server access, the event loop. The status
 * branch leaves before the lock is taken, so it also works beside a running instance.
 */
#include "dienst/programm.h"

#include <kelvaro_build.h>

#include <QApplication>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QMessageBox>
#include <QStandardPaths>
#include <QStyleFactory>
#include <QTextStream>
#include <cstdio>
#include <memory>

#include "cloud/cloudtransport.h"
#include "core/async.h"
#include "core/ausgabe.h"
#include "core/clock.h"
#include "dienst/kopflos.h"
#include "dienst/statusausgabe.h"
#include "server/mongodb.h"
#include "shell/myapp.h"
#include "shell/neustart.h"
#include "shell/start.h"
#include "store/dbservice.h"
#include "store/instanzsperre.h"

namespace {

const QString laeuftBereits = QStringLiteral("Kelvaro läuft bereits");

void setzeNamen() {
    QCoreApplication::setApplicationName(QStringLiteral("Kelvaro"));
    QCoreApplication::setApplicationVersion(QString::fromLatin1(kelvaro::build::version));
}

// An empty address or a null clock leaves the program's own setting in place. Both branches call
// this before they touch the store.
void wendeAn(const Pruefvorgaben& v) {
    if (!v.cloudUmleitung.isEmpty()) {
        cloud::setzeUmleitung(v.cloudUmleitung);
    }
    if (v.uhr) {
        setzeUhr(v.uhr);
    }
}

QString dokumente() {
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

// Qt takes a style from "-style" or QT_STYLE_OVERRIDE; without either the
// program looks the same on every desktop.
bool stilGewaehlt(int argc, char* argv[]) {
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        if (arg == "-style" || arg == "--style" || arg.startsWith("-style=") ||
            arg.startsWith("--style=")) {
            return true;
        }
    }
    // A variable that is set but empty counts as no choice, just like one that is missing.
    return !qEnvironmentVariableIsEmpty("QT_STYLE_OVERRIDE");
}

// The window needs a display and QApplication; the other modes must run
// without either, so the choice is made before any application object exists.
bool ohneFenster(int argc, char* argv[]) {
    // Compares whole arguments, starting after the program name: "--status" matches, "--status=x"
    // does not and leads to the window.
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

int fenster(int argc, char* argv[], const Pruefvorgaben& vorgaben) {
    // Has to run before QApplication is constructed, which takes the options it knows, "-style"
    // among them, out of argv.
    const bool eigenerStil = stilGewaehlt(argc, argv);
    QApplication app(argc, argv);
    setzeNamen();
    if (!eigenerStil) {
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    }
    wendeAn(vorgaben);

    // Before anything is read or sent: a second instance on the same store
    // would send every command twice.
    const QString ordner = dokumente();
    if (!sperreInstanz(ordner)) {
        diagnose(laeuftBereits);
        // On the offscreen platform nobody could close the message box, and the program would hang
        // in it; there the diagnostic line has to do.
        if (QGuiApplication::platformName() != QLatin1String("offscreen")) {
            QMessageBox::information(nullptr, QStringLiteral("Kelvaro"), laeuftBereits);
        }
        return 1;
    }
    installiereMongoZugang();

    // Declared outside the start call because it has to last through the event loop and is taken
    // down by hand after it.
    std::unique_ptr<MyApp> anwendung;
    ohneWarten(starteAnwendung(anwendung, QApplication::applicationVersion(), ordner));
    const int ergebnis = QApplication::exec();

    // Goes while the QApplication still exists and before the store is closed below, so that its
    // teardown still finds both.
    anwendung.reset();
    if (neustart::angefordert()) {
        // The store and its lock go first, so that the new process finds them free.
        DBservice::schliessen();
        neustart::ausfuehren();
    }
    return ergebnis;
}

int ohneFensterAusfuehren(int argc, char* argv[], const Pruefvorgaben& vorgaben) {
    QCoreApplication app(argc, argv);
    setzeNamen();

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
    // Ends the process itself for help, version or an option it does not know; what follows only
    // sees a command line that parsed.
    p.process(app);
    // Equal means both or neither was given: "--headless --status" ends here with 2.
    if (p.isSet(kopflos) == p.isSet(status)) {
        std::fputs("kelvaro: choose one of --headless and --status\n", stderr);
        return 2;
    }
    wendeAn(vorgaben);

    const QString ordner = dokumente();
    if (p.isSet(status)) {
        QTextStream aus(stdout);
        QTextStream fehler(stderr);
        return statusAusgeben(ordner, aus, fehler);
    }
    // The lock comes before the server access and the service, since Kopflos expects its caller to
    // have seen to both.
    if (!sperreInstanz(ordner)) {
        diagnose(laeuftBereits);
        return 1;
    }
    installiereMongoZugang();
    Kopflos dienst(QCoreApplication::applicationVersion(), ordner);
    return dienst.ausfuehren();
}

}  // namespace

int kelvaroProgramm(int argc, char* argv[], const Pruefvorgaben& vorgaben) {
    return ohneFenster(argc, argv) ? ohneFensterAusfuehren(argc, argv, vorgaben)
                                   : fenster(argc, argv, vorgaben);
}
