#include "programm/programm.h"

#include <QApplication>
#include <QMessageBox>
#include <QStandardPaths>
#include <QStyleFactory>
#include <memory>

#include "core/ausgabe.h"
#include "cycle/programmlauf.h"
#include "heim/heimbruecke.h"
#include "server/mongodb.h"
#include "shell/myapp.h"
#include "shell/neustart.h"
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

int fenster(int argc, char* argv[], const Pruefvorgaben& vorgaben) {
    const bool eigenerStil = stilGewaehlt(argc, argv);
    QApplication app(argc, argv);
    richteProgrammEin(vorgaben);
    if (!eigenerStil) {
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    }

    // Before anything is read or sent: a second instance on the same store
    // would send every command twice.
    const QString dokumente = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!sperreInstanz(dokumente)) {
        const QString text = QStringLiteral("Kelvaro läuft bereits");
        diagnose(text);
        if (QGuiApplication::platformName() != QLatin1String("offscreen")) {
            QMessageBox::information(nullptr, QStringLiteral("Kelvaro"), text);
        }
        return 1;
    }
    installiereMongoZugang();

    Programmlauf lauf(QApplication::applicationVersion(), dokumente);
    HeimBruecke heim(lauf, dokumente);
    std::unique_ptr<MyApp> anwendung;
    // The window goes at once; the running cycle then ends in the background.
    const int status =
        lauf.ausfuehren(fensterAufbauen(anwendung, lauf), [&anwendung] { anwendung.reset(); });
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
