#include "shell/myapp.h"

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QSystemTrayIcon>
#include <QVBoxLayout>
#include <algorithm>

#include "cycle/stand.h"
#include "kit/navigator.h"
#include "kit/wartanzeige.h"
#include "shell/benachrichtiger.h"
#include "shell/benachrichtigungen.h"
#include "shell/ereignisverteiler.h"
#include "shell/myhomepage.h"
#include "shell/routen.h"
#include "shell/sprachwahl.h"
#include "shell/tray.h"
#include "shell/traysymbol.h"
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
    // The busy indicator below the screens: what the program waits for shows
    // on every screen, and covers none.
    auto* mitte = new QWidget(fenster_.get());
    auto* spalte = new QVBoxLayout(mitte);
    spalte->setContentsMargins(0, 0, 0, 0);
    spalte->setSpacing(0);
    spalte->addWidget(navigator_, 1);
    spalte->addWidget(home_->wartanzeige());
    fenster_->setCentralWidget(mitte);
    fenster_->setWindowTitle(home_->title());

    fenster_->setMinimumSize(400, 480);
    QSize groesse(480, 900);
    if (const QScreen* schirm = QGuiApplication::primaryScreen()) {
        groesse = groesse.boundedTo(schirm->availableSize());
    }
    fenster_->resize(groesse);
    fensterplatzLaden(*fenster_);

    // The desktop matches the window to the launcher entry by this name (its
    // icon in the task bar, its place in the dock); the theme's icon is the
    // one the package installs, the drawn battery stands in where it is not.
    QGuiApplication::setDesktopFileName(QStringLiteral("kelvaro"));
    QApplication::setWindowIcon(
        QIcon::fromTheme(QStringLiteral("kelvaro"), traySymbol(100, false)));

    if (!trayVerfuegbar) {
        trayVerfuegbar = &QSystemTrayIcon::isSystemTrayAvailable;
    }
    // Made even when the desktop's tray is not up yet (as at a login): the
    // icon appears when the tray does, and until then a close still quits.
    tray_ = std::make_unique<Tray>(fenster_.get(), home_, trayVerfuegbar);
    benachrichtigungen_ =
        std::make_unique<Benachrichtigungen>(std::make_unique<TrayBenachrichtiger>(
            tray_->symbol(), trayVerfuegbar, std::make_unique<DesktopBenachrichtiger>()));
    // Quit ends the program the tray's way: past the window's close, which
    // with a tray would only hide it.
    home_->setzeBeenden([t = tray_.get()] { t->beenden(); });
    fenster_->addAction(home_->beendenAktion());
    tray_->setzeHinweis([b = benachrichtigungen_.get()](const QString& titel, const QString& text) {
        b->hinweis(titel, text);
    });
}

void MyApp::fensterZeigen(const QString& aktivierung) {
    // Wayland hands the focus on only with the token of the start it came
    // from; the platform takes it from the environment when it activates.
    if (!aktivierung.isEmpty() && QGuiApplication::platformName() == QLatin1String("wayland")) {
        qputenv("XDG_ACTIVATION_TOKEN", aktivierung.toLatin1());
    }
    tray_->fensterZeigen();
}

MyApp::~MyApp() {
    // Every end passes here (Quit, the last window closed, a restart for a
    // new language), before the next process reads the place.
    fensterplatzSpeichern(*fenster_);
    Ereignisverteiler::instanz().abmelden();
}

namespace {

// This installation's settings, beside the notification switches: another
// machine paired with the same records has screens of its own.
QSettings lokal() {
    return QSettings(QStringLiteral("Kelvaro"), QStringLiteral("Kelvaro"));
}

const QString kPlatz = QStringLiteral("fenster/platz");
const QString kMaximiert = QStringLiteral("fenster/maximiert");

// Whether a window at `platz` can be reached: its title bar, where it is
// grabbed to be moved, lies on some screen.
bool erreichbar(const QRect& platz) {
    const QRect titel(platz.left(), platz.top(), platz.width(), 24);
    for (const QScreen* schirm : QGuiApplication::screens()) {
        const QRect sichtbar = schirm->availableGeometry().intersected(titel);
        if (sichtbar.width() >= std::min(100, platz.width()) && sichtbar.height() > 0) {
            return true;
        }
    }
    return false;
}

}  // namespace

void fensterplatzLaden(QWidget& fenster) {
    const QRect platz = lokal().value(kPlatz).toRect();
    if (!platz.isValid()) {
        return;
    }
    QSize groesse = platz.size().expandedTo(fenster.minimumSize());
    if (const QScreen* schirm = QGuiApplication::primaryScreen()) {
        groesse = groesse.boundedTo(schirm->availableSize());
    }
    // A place on a screen that has since gone is left to the window manager.
    if (erreichbar(platz)) {
        fenster.setGeometry(QRect(platz.topLeft(), groesse));
    } else {
        fenster.resize(groesse);
    }
    if (lokal().value(kMaximiert, false).toBool()) {
        fenster.setWindowState(fenster.windowState() | Qt::WindowMaximized);
    }
}

void fensterplatzSpeichern(const QWidget& fenster) {
    QSettings s = lokal();
    // Maximised, the window comes back maximised over the place it had before.
    s.setValue(kPlatz, fenster.isMaximized() ? fenster.normalGeometry() : fenster.geometry());
    s.setValue(kMaximiert, fenster.isMaximized());
}
