#include <kelvaro_build.h>

#include <QApplication>
#include <QStandardPaths>
#include <QStyleFactory>
#include <memory>

#include "core/async.h"
#include "server/mongodb.h"
#include "shell/myapp.h"
#include "shell/neustart.h"
#include "shell/start.h"
#include "store/dbservice.h"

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

}  // namespace

int main(int argc, char* argv[]) {
    const bool eigenerStil = stilGewaehlt(argc, argv);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kelvaro"));
    QApplication::setApplicationVersion(QString::fromLatin1(kelvaro::build::version));
    if (!eigenerStil) {
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    }

    // Server use needs the access before the first record is loaded.
    installiereMongoZugang();
    std::unique_ptr<MyApp> anwendung;
    ohneWarten(
        starteAnwendung(anwendung, QApplication::applicationVersion(),
                        QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)));
    const int ergebnis = QApplication::exec();

    anwendung.reset();
    if (neustart::angefordert()) {
        // The store and its lock go first, so that the new process finds them free.
        DBservice::schliessen();
        neustart::ausfuehren();
    }
    return ergebnis;
}
