#include "dienst/ohnefenster.h"

#include <kelvaro_build.h>

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QStandardPaths>
#include <QTextStream>
#include <cstdio>
#include <memory>
#include <optional>

#include "cloud/cloudtransport.h"
#include "core/ausgabe.h"
#include "core/clock.h"
#include "dienst/kopflos.h"
#include "dienst/lesezugang.h"
#include "dienst/statusausgabe.h"
#include "dienst/terminalanmeldung.h"
#include "heim/mqtteinstellungen.h"
#include "l10n/app_localizations.h"
#include "l10n/mqttmeldung.h"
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

// For one of Qt's window options: how many of the following arguments it
// takes as its value (0 or 1). None for any other argument.
std::optional<int> fensteroption(const QByteArray& arg) {
    if (!arg.startsWith('-') || arg == "-") {
        return std::nullopt;
    }
    QByteArray name = arg.mid(arg.startsWith("--") ? 2 : 1);
    const qsizetype gleich = name.indexOf('=');
    const bool wertDabei = gleich >= 0;
    name.truncate(wertDabei ? gleich : name.size());
    if (enthalten(fensteroptionenMitWert, name)) {
        return wertDabei ? 0 : 1;
    }
    if (enthalten(fensteroptionen, name) && !wertDabei) {
        return 0;
    }
    return std::nullopt;
}

// The arguments without Qt's window options and their values. Those belong
// to the window (which Qt hands them), not to the parser here, which would
// take "-platform" for the short options p, l, a, t, f, o, r and m.
QStringList ohneFensteroptionen(const QStringList& argumente) {
    QStringList rest;
    for (qsizetype i = 0; i < argumente.size(); ++i) {
        const std::optional<int> weiter =
            i == 0 ? std::nullopt : fensteroption(argumente[i].toLocal8Bit());
        if (weiter) {
            i += *weiter;
        } else {
            rest.append(argumente[i]);
        }
    }
    return rest;
}

// "--mqtt key=value ...": changes the home-automation settings of this
// installation and shows them; "--mqtt show" only shows them. The password
// never goes on the command line (every user may read it there): "password=-"
// reads it from standard input. Why a setting is not taken is said in the
// user's language, as the settings screen says it.
int mqttEinstellen(const QString& dokumente, const QStringList& paare) {
    const Config config = gespeicherteEinstellungen(dokumente).value_or(Config::create());
    const std::unique_ptr<AppLocalizations> sp =
        lookupAppLocalizations(kelvaro::l10n::spracheAufloesen(config.sprache));
    QString fehler;
    MqttEinstellungen e = MqttEinstellungen::lade(dokumente, &fehler);
    if (!fehler.isEmpty()) {
        std::fprintf(stderr, "kelvaro: %s: %s\n",
                     qUtf8Printable(MqttEinstellungen::dateiPfad(dokumente)),
                     qUtf8Printable(fehler));
    }
    bool geaendert = false;
    for (const QString& paar : paare) {
        if (paar == QLatin1String("show")) {
            continue;
        }
        const qsizetype gleich = paar.indexOf(QLatin1Char('='));
        const QString schluessel = paar.left(gleich);
        QString wert = gleich < 0 ? QString() : paar.mid(gleich + 1);
        if (gleich < 0) {
            std::fprintf(stderr, "kelvaro: --mqtt takes key=value or show\n");
            return 2;
        }
        if (schluessel == QLatin1String("password")) {
            if (wert != QLatin1String("-")) {
                std::fputs(
                    "kelvaro: give the password as password=- and type it on standard "
                    "input\n",
                    stderr);
                return 2;
            }
            const std::optional<QString> geheim = geheimeZeile(QStringLiteral("MQTT password"));
            if (!geheim) {
                std::fputs("kelvaro: --mqtt password=-: standard input ended first\n", stderr);
                return 2;
            }
            wert = *geheim;
        }
        if (const auto grund = e.setze(schluessel, wert)) {
            std::fprintf(stderr, "kelvaro: --mqtt: %s\n", qUtf8Printable(mqttMeldung(*sp, *grund)));
            return 2;
        }
        geaendert = true;
    }
    if (geaendert) {
        if (e.an) {
            if (const auto grund = e.fehler()) {
                std::fprintf(stderr, "kelvaro: --mqtt: %s\n",
                             qUtf8Printable(mqttMeldung(*sp, *grund)));
                return 2;
            }
        }
        if (!e.speichere(dokumente, &fehler)) {
            const MqttGrund grund{
                MqttGrund::Art::nichtGeschrieben,
                MqttEinstellungen::dateiPfad(dokumente) + QStringLiteral(": ") + fehler};
            std::fprintf(stderr, "kelvaro: --mqtt: %s\n", qUtf8Printable(mqttMeldung(*sp, grund)));
            return 1;
        }
    }
    std::fputs(qUtf8Printable(e.beschreibung()), stdout);
    if (geaendert) {
        std::fputs("A running service takes the change when it starts again.\n", stdout);
    }
    return 0;
}

}  // namespace

bool ohneFenster(int argc, char* argv[]) {
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        if (!arg.startsWith('-') || arg == "-") {
            continue;
        }
        if (const std::optional<int> weiter = fensteroption(arg)) {
            i += *weiter;
        } else {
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
    const QCommandLineOption mqtt(
        {QStringLiteral("mqtt")},
        QStringLiteral("Set the home-automation (MQTT) settings and exit: enabled, host, port, "
                       "tls, cafile, user, password=- (read from standard input), prefix, "
                       "discovery; \"show\" shows them. May be given more than once."),
        QStringLiteral("key=value"));
    p.addOptions({kopflos, status, json, anmeldung, mqtt});
    // A mistyped option says what is wrong and how it is meant, and ends like
    // every other misuse of the command line.
    const QStringList argumente = ohneFensteroptionen(app.arguments());
    if (!p.parse(argumente)) {
        std::fprintf(stderr, "kelvaro: %s\n\n%s", qUtf8Printable(p.errorText()),
                     qUtf8Printable(p.helpText()));
        return 2;
    }
    p.process(argumente);
    const QString dokumente = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (p.isSet(mqtt)) {
        if (p.isSet(kopflos) || p.isSet(status) || p.isSet(anmeldung)) {
            std::fputs("kelvaro: --mqtt goes alone\n", stderr);
            return 2;
        }
        return mqttEinstellen(dokumente, p.values(mqtt));
    }
    if (int(p.isSet(kopflos)) + int(p.isSet(status)) + int(p.isSet(anmeldung)) != 1) {
        std::fputs("kelvaro: choose one of --headless, --status, --login and --mqtt\n", stderr);
        return 2;
    }
    if (p.isSet(json) && !p.isSet(status)) {
        std::fputs("kelvaro: --json goes with --status\n", stderr);
        return 2;
    }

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
