#include "shell/myapp.h"

#include <QGuiApplication>
#include <QScreen>

#include "shell/ereignisverteiler.h"
#include "shell/myhomepage.h"
#include "shell/navigator.h"
#include "shell/routen.h"
#include "shell/sprachwahl.h"
#include "state/globals.h"

QString titel() {
    if (globals::daciaAnmeldedaten->daciaName == QLatin1String("DaciaLoginName")) {
        return QStringLiteral("Dacia-Anmeldedaten eingeben");
    }
    return QStringLiteral("Kelvaro ") + globals::appVersion;
}

MyApp::MyApp() : sprache_(sprachwahl::aufloesen(globals::config->sprache)) {
    sprachwahl::installieren(sprache_);
    Ereignisverteiler::instanz().anmelden();

    fenster_ = std::make_unique<QMainWindow>();
    fenster_->setObjectName(QStringLiteral("hauptfenster"));
    home_ = new MyHomePage(titel());
    navigator_ = new Navigator(home_, fenster_.get());
    registriereRouten(*navigator_);
    home_->baueMenue();
    fenster_->setCentralWidget(navigator_);
    fenster_->setWindowTitle(home_->title());

    fenster_->setMinimumSize(400, 480);
    QSize groesse(480, 900);
    if (const QScreen* schirm = QGuiApplication::primaryScreen()) {
        groesse = groesse.boundedTo(schirm->availableSize());
    }
    fenster_->resize(groesse);
}

MyApp::~MyApp() {
    Ereignisverteiler::instanz().abmelden();
}
