#include <kelvaro_build.h>
#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QStandardPaths>
#include <exception>

#include "core/ausgabe.h"
#include "cycle/sequenzen.h"
#include "state/globals.h"

namespace {

// The home screen's title: a prompt until the cloud login has been entered.
QString titel() {
    if (globals::daciaAnmeldedaten->daciaName == QLatin1String("DaciaLoginName")) {
        return QStringLiteral("Dacia-Anmeldedaten eingeben");
    }
    return QStringLiteral("Kelvaro ") + globals::appVersion;
}

QCoro::Task<> starte(QMainWindow& fenster) {
    try {
        co_await programmStart(QApplication::applicationVersion(),
                               QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    } catch (const std::exception& e) {
        // The window opens all the same; what was saved so far stays saved.
        ausgabe(QStringLiteral("Start: ") + QString::fromUtf8(e.what()));
    }
    fenster.setWindowTitle(titel());
    fenster.show();
    cronJobMinute();
}

}  // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kelvaro"));
    QApplication::setApplicationVersion(QString::fromLatin1(kelvaro::build::version));

    QMainWindow fenster;
    fenster.setCentralWidget(new QLabel(QStringLiteral("Kelvaro"), &fenster));
    fenster.resize(480, 720);
    auto start = starte(fenster);
    return app.exec();
}
