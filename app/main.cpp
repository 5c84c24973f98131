#include <kelvaro_build.h>
#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QStandardPaths>
#include <exception>
#include <utility>

#include "core/ausgabe.h"
#include "cycle/sequenzen.h"
#include "state/globals.h"
#include "store/instanzsperre.h"

namespace {

// The home screen's title: a prompt until the cloud login has been entered.
QString titel() {
    if (globals::daciaAnmeldedaten->daciaName == QLatin1String("DaciaLoginName")) {
        return QStringLiteral("Dacia-Anmeldedaten eingeben");
    }
    return QStringLiteral("Kelvaro ") + globals::appVersion;
}

QCoro::Task<> starte(QMainWindow& fenster, QString dokumente) {
    try {
        co_await programmStart(QApplication::applicationVersion(), std::move(dokumente));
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

    // Before anything is read or sent: a second instance would send every
    // command twice.
    const QString dokumente = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!sperreInstanz(dokumente)) {
        diagnose(QStringLiteral("Kelvaro läuft bereits"));
        return 1;
    }

    QMainWindow fenster;
    fenster.setCentralWidget(new QLabel(QStringLiteral("Kelvaro"), &fenster));
    fenster.resize(480, 720);
    auto start = starte(fenster, dokumente);
    return app.exec();
}
