#include "shell/myapp.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSystemTrayIcon>

#include "cycle/stand.h"
#include "kit/navigator.h"
#include "shell/benachrichtiger.h"
#include "shell/benachrichtigungen.h"
#include "shell/ereignisverteiler.h"
#include "shell/myhomepage.h"
#include "shell/routen.h"
#include "shell/sprachwahl.h"
#include "shell/tray.h"
#include "state/globals.h"

QString titel() {
    if (aktuellerStand().daciaAnmeldedaten->daciaName == QLatin1String("DaciaLoginName")) {
        return QStringLiteral("Dacia-Anmeldedaten eingeben");
    }
    return QStringLiteral("Kelvaro ") + globals::appVersion;
}

MyApp::MyApp(std::function<bool()> trayVerfuegbar)
    : sprache_(sprachwahl::aufloesen(aktuellerStand().config->sprache)) {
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

    if (!trayVerfuegbar) {
        trayVerfuegbar = &QSystemTrayIcon::isSystemTrayAvailable;
    }
    // Made even when the desktop's tray is not up yet (as at a login): the
    // icon appears when the tray does, and until then a close still quits.
    tray_ = std::make_unique<Tray>(fenster_.get(), home_, trayVerfuegbar);
    benachrichtigungen_ =
        std::make_unique<Benachrichtigungen>(std::make_unique<TrayBenachrichtiger>(
            tray_->symbol(), trayVerfuegbar, std::make_unique<DesktopBenachrichtiger>()));
    tray_->setzeHinweis([b = benachrichtigungen_.get()](const QString& titel, const QString& text) {
        b->hinweis(titel, text);
    });
}

MyApp::~MyApp() {
    Ereignisverteiler::instanz().abmelden();
}
