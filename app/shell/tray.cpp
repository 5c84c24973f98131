/*
 * Keeps a tray icon in step with the current records and turns menu clicks into window actions, a
 * refresh or charge commands. The constructor builds and wires the menu, draws the icon and only
 * then starts to watch the window's events. After that, reported events and the opening of the
 * menu lead to a redraw, and the values last drawn also feed the tooltip. The event filter turns a
 * close of the window into a hide, unless the program is quitting, restarting or without a usable
 * tray. Quitting on the last closed window is switched off meanwhile, and the destructor restores
 * the earlier setting.
 */
#include "shell/tray.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QMainWindow>
#include <QMenu>
#include <QPointer>
#include <QSystemTrayIcon>
#include <QTimer>

#include "cards/befehlsanzeige.h"
#include "cards/empfangen.h"
#include "core/async.h"
#include "cycle/stand.h"
#include "kit/lokaleeinstellungen.h"
#include "l10n/localization_extension.h"
#include "shell/ereignisverteiler.h"
#include "shell/myhomepage.h"
#include "shell/neustart.h"
#include "shell/traysymbol.h"

Tray::Tray(QMainWindow* fenster, MyHomePage* home, std::function<bool()> verfuegbar,
           QObject* parent)
    : QObject(parent), fenster_(fenster), home_(home), verfuegbar_(std::move(verfuegbar)) {
    const AppLocalizations& sp = LocalizationExtension::sp(home);
    // A QMenu can only have a widget as parent and Tray is none, so the destructor deletes the
    // menu.
    menue_ = new QMenu;
    menue_->setObjectName(QStringLiteral("trayMenue"));
    // The rows must follow the order of the enum, because aktion() uses the enum value as index
    // into aktionen_: laden is 2 and finds the third row.
    const std::pair<Aktion, QString> eintraege[] = {
        {Aktion::fensterZeigen, sp.fensterZeigen()},
        {Aktion::aktualisieren, sp.jetztAktualisieren()},
        {Aktion::laden, sp.sofortLaden()},
        {Aktion::stoppen, sp.ladenStoppen()},
        {Aktion::beenden, sp.beenden()},
    };
    for (const auto& [art, text] : eintraege) {
        if (art == Aktion::laden || art == Aktion::beenden) {
            menue_->addSeparator();
        }
        QAction* a = menue_->addAction(text);
        // Separators are not added to this list, so they do not shift the indexes.
        aktionen_.append(a);
    }
    menue_->setDefaultAction(aktion(Aktion::fensterZeigen));

    connect(aktion(Aktion::fensterZeigen), &QAction::triggered, this, &Tray::fensterZeigen);
    // The same commands as the home screen's refresh button and the charge
    // card's buttons, told the same way.
    connect(aktion(Aktion::aktualisieren), &QAction::triggered, this, [this] {
        if (home_ != nullptr) {
            ohneWarten(home_->aktualisieren());
        }
    });
    connect(aktion(Aktion::laden), &QAction::triggered, this,
            [this] { ohneWarten(befehl(Befehl::ladenSofort)); });
    connect(aktion(Aktion::stoppen), &QAction::triggered, this,
            [this] { ohneWarten(befehl(Befehl::ladenStoppen)); });
    for (const auto& [art, b] : {std::pair{Aktion::aktualisieren, Befehl::aktualisieren},
                                 std::pair{Aktion::laden, Befehl::ladenSofort},
                                 std::pair{Aktion::stoppen, Befehl::ladenStoppen}}) {
        // The lambda below captures this pointer by value, since the local variable ends with each
        // round.
        QAction* a = aktion(art);
        aktivWennFrei(this, b, [a](bool frei) { a->setEnabled(frei); });
    }
    connect(aktion(Aktion::beenden), &QAction::triggered, this, &Tray::beenden);
    connect(menue_, &QMenu::aboutToShow, this, &Tray::aktualisiereSymbol);

    symbol_ = new QSystemTrayIcon(this);
    symbol_->setContextMenu(menue_);
    connect(symbol_, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason grund) {
                // A context click is left out here, as it belongs to the menu set above.
                if (grund == QSystemTrayIcon::Trigger || grund == QSystemTrayIcon::DoubleClick) {
                    fensterZeigen();
                }
            });
    connect(symbol_, &QSystemTrayIcon::messageClicked, this, &Tray::fensterZeigen);
    // The charging flag is set by the evaluation right after the query that
    // reports new data, so the icon is drawn once that step has run.
    connect(&Ereignisverteiler::instanz(), &Ereignisverteiler::gemeldet, this,
            [this] { QTimer::singleShot(0, this, &Tray::aktualisiereSymbol); });
    // stand_ starts at -1, so even a level of 0 without charging counts as a change and the icon
    // has a picture before show().
    aktualisiereSymbol();
    symbol_->show();

    fenster_->installEventFilter(this);
    // Remembered before it is changed: the destructor and a close without a tray both put this
    // value back.
    quitBeimSchliessen_ = QApplication::quitOnLastWindowClosed();
    // While the window is hidden, closing a dialog could otherwise count as closing the last
    // window and end the program.
    QApplication::setQuitOnLastWindowClosed(false);
}

Tray::~Tray() {
    QApplication::setQuitOnLastWindowClosed(quitBeimSchliessen_);
    delete menue_;
}

// QList::value() gives a null pointer for an index outside the list instead of failing.
QAction* Tray::aktion(Aktion a) const {
    return aktionen_.value(int(a));
}

// Level and charging state come from the values last drawn, not from the records, so
// aktualisiereSymbol() updates those before it calls this.
QString Tray::tooltip() const {
    const AppLocalizations& sp = LocalizationExtension::sp(home_);
    if (!empfangen::fahrzeugdaten(aktuellerStand())) {
        return QStringLiteral("Kelvaro — ") + empfangen::kUnbekannt;
    }
    // arg() leaves the lone percent sign alone because no digit follows it: level 57 becomes "57
    // %".
    return QStringLiteral("Kelvaro — %1 % · %2")
        .arg(stand_)
        .arg(laedt_ ? sp.wirdGeladen() : sp.wirdNichtGeladen());
}

void Tray::aktualisiereSymbol() {
    const int stand = aktuellerStand().autoInfos->batteryStatus.batteryLevel;
    const bool laedt = aktuellerStand().ladeKlimaKonfig->charging;
    // The pictures are drawn again only when one of the two values changed; the tooltip is set
    // each time, since the arrival of vehicle data can change it alone.
    if (stand != stand_ || laedt != laedt_) {
        stand_ = stand;
        laedt_ = laedt;
        symbol_->setIcon(traySymbol(stand_, laedt_));
    }
    symbol_->setToolTip(tooltip());
}

void Tray::fensterZeigen() {
    // show() would leave a minimised window minimised, so that state needs showNormal().
    if (fenster_->isMinimized()) {
        fenster_->showNormal();
    } else {
        fenster_->show();
    }
    fenster_->raise();
    fenster_->activateWindow();
}

void Tray::beenden() {
    // The window's close during the quit must not go to the tray.
    beendet_ = true;
    QApplication::quit();
}

bool Tray::eventFilter(QObject* objekt, QEvent* event) {
    // A quit or a restart for a new language closes the window on its way out.
    if (objekt != fenster_ || event->type() != QEvent::Close || beendet_ ||
        neustart::angefordert()) {
        return QObject::eventFilter(objekt, event);
    }
    // The empty function is tested first, because calling an empty std::function throws; having
    // none counts as having no tray.
    if (!verfuegbar_ || !verfuegbar_() || !symbol_->isVisible()) {
        // The tray went away: closing the last window ends the program as
        // it does without one.
        QApplication::setQuitOnLastWindowClosed(quitBeimSchliessen_);
        return QObject::eventFilter(objekt, event);
    }
    // An earlier close without a tray may have restored the setting, so it is switched off again.
    QApplication::setQuitOnLastWindowClosed(false);
    // The ignored event tells Qt that the close was refused; returning true below keeps it from
    // the window's own handler.
    event->ignore();
    fenster_->hide();
    if (!lokaleEinstellungen::wert(LokalerSchluessel::hintergrundHinweisGezeigt)) {
        // The flag is stored whether or not a callback is set, so setzeHinweis() has to come
        // before the first close for the notice to appear.
        lokaleEinstellungen::setze(LokalerSchluessel::hintergrundHinweisGezeigt, true);
        if (hinweis_) {
            hinweis_(QStringLiteral("Kelvaro"),
                     LocalizationExtension::sp(home_).laeuftImHintergrund());
        }
    }
    return true;
}

QCoro::Task<> Tray::befehl(Befehl b) {
    co_await gibBefehlUndZeige(home_, b);
}
