#include "programm/programm.h"

#include <QApplication>
#include <QMessageBox>
#include <QStandardPaths>
#include <chrono>
#include <memory>
#include <optional>

#include "core/ausgabe.h"
#include "cycle/programmlauf.h"
#include "dienst/lesezugang.h"
#include "dienst/uebergabe.h"
#include "heim/heimbruecke.h"
#include "kit/stil.h"
#include "l10n/app_localizations.h"
#include "server/mongodb.h"
#include "shell/myapp.h"
#include "shell/neustart.h"
#include "shell/sprachwahl.h"
#include "shell/start.h"
#include "store/instanzsperre.h"

namespace {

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
    return !qEnvironmentVariableIsEmpty("QT_STYLE_OVERRIDE");
}

// The desktop's token for handing on the focus, given to this start.
QString aktivierung() {
    const QString wayland = qEnvironmentVariable("XDG_ACTIVATION_TOKEN");
    return wayland.isEmpty() ? qEnvironmentVariable("DESKTOP_STARTUP_ID") : wayland;
}

// A window start while another program holds the store: the window that runs
// shows itself, or the user learns what runs instead. The exit status; none
// when the other program was just ending and this one holds the lock now.
std::optional<int> zweiterStart(const QString& dokumente) {
    using namespace std::chrono_literals;
    const Json anfrage{{"anfrage", "zeigen"}, {"aktivierung", aktivierung().toStdString()}};
    const auto frei = [&dokumente] { return sperreInstanz(dokumente); };
    const Laufart art = laufartAus(frageLaufendes(dokumente, anfrage, 3s, 5s, frei));
    if (art == Laufart::fenster) {
        diagnose(QStringLiteral("kelvaro: the window runs already and was shown"), Vorrang::info);
        return 0;
    }
    // Nobody answers: the other one is ending (a restart for a new language
    // starts the new window just before the old one has gone).
    if (art == Laufart::unbekannt && sperreAbwarten(dokumente, 5s)) {
        return std::nullopt;
    }
    // Told in the language of the settings, as the window would.
    const Config einstellungen = gespeicherteEinstellungen(dokumente).value_or(Config::create());
    sprachwahl::installieren(sprachwahl::aufloesen(einstellungen.sprache));
    const AppLocalizations& sp = AppLocalizations::of(nullptr);
    const QString text = art == Laufart::dienst
                             ? sp.dienstLaeuftSchon(QStringLiteral("systemctl --user stop kelvaro"))
                             : sp.laeuftOhneAntwort();
    diagnose(text);
    if (QGuiApplication::platformName() != QLatin1String("offscreen")) {
        QMessageBox meldung(QMessageBox::Information, QStringLiteral("Kelvaro"), text,
                            QMessageBox::Ok);
        // The command that stops the service, to copy.
        meldung.setTextInteractionFlags(Qt::TextSelectableByMouse);
        meldung.exec();
    }
    return 1;
}

int fenster(int argc, char* argv[], const Pruefvorgaben& vorgaben) {
    const bool eigenerStil = stilGewaehlt(argc, argv);
    QApplication app(argc, argv);
    richteProgrammEin(vorgaben);
    if (!eigenerStil) {
        QApplication::setStyle(new Stil);
    }

    // Before anything is read or sent: a second instance on the same store
    // would send every command twice.
    const QString dokumente = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!sperreInstanz(dokumente)) {
        if (const std::optional<int> status = zweiterStart(dokumente)) {
            return *status;
        }
    }
    installiereMongoZugang();

    Programmlauf lauf(QApplication::applicationVersion(), dokumente);
    HeimBruecke heim(lauf, dokumente);
    std::unique_ptr<MyApp> anwendung;
    Uebergabestelle uebergabe(dokumente, Laufart::fenster, lauf);
    uebergabe.setzeZeigen([&anwendung](const QString& aktivierung) {
        // Before the records are loaded there is no window yet; it shows
        // itself when it comes.
        if (anwendung) {
            anwendung->fensterZeigen(aktivierung);
        }
    });
    uebergabe.oeffnen();
    const auto aufbauen = fensterAufbauen(anwendung, lauf);
    // The window goes at once; the running cycle then ends in the background.
    const int status = lauf.ausfuehren(
        [&uebergabe, &aufbauen] {
            uebergabe.bereit();
            return aufbauen();
        },
        [&anwendung, &uebergabe] {
            uebergabe.schliessen();
            anwendung.reset();
        });
    if (neustart::angefordert()) {
        // The run has closed the store: the new process finds it and its lock free.
        neustart::ausfuehren();
    }
    return status;
}

}  // namespace

int kelvaroProgramm(int argc, char* argv[], const Pruefvorgaben& vorgaben) {
    return ohneFenster(argc, argv) ? ohneFensterAusfuehren(argc, argv, vorgaben)
                                   : fenster(argc, argv, vorgaben);
}
