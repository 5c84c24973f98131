// The tray icon with its menu, and the window's close going to the tray.
// The icon shows the battery level and whether the car charges; its menu
// shows the window, refreshes, charges, stops charging and quits. While a
// tray exists, closing the window only hides it: the minute cycle must keep
// running to stop the charge at the limit.
#pragma once

#include <qcoro/qcorotask.h>
#include <QObject>
#include <QString>
#include <functional>

#include "cycle/programmlauf.h"

class MyHomePage;
class QAction;
class QMainWindow;
class QMenu;
class QSystemTrayIcon;

class Tray : public QObject {
    Q_OBJECT
  public:
    enum class Aktion { fensterZeigen, aktualisieren, laden, stoppen, beenden };

    // `verfuegbar` tells whether the desktop has a tray now; it is asked
    // again at each close, so a tray that went away lets the close quit.
    Tray(QMainWindow* fenster, MyHomePage* home, std::function<bool()> verfuegbar,
         QObject* parent = nullptr);
    ~Tray() override;

    QSystemTrayIcon* symbol() const { return symbol_; }
    QMenu* menue() const { return menue_; }
    QAction* aktion(Aktion a) const;

    // The notice of the first close to the tray: title and text.
    void setzeHinweis(std::function<void(const QString&, const QString&)> hinweis) {
        hinweis_ = std::move(hinweis);
    }

    // Icon and tooltip from the registry's current records.
    void aktualisiereSymbol();
    QString tooltip() const;
    // The level and charging state the icon shows now.
    int gezeigterStand() const { return stand_; }
    bool zeigtLaden() const { return laedt_; }

    void fensterZeigen();
    void beenden();

  protected:
    bool eventFilter(QObject* objekt, QEvent* event) override;

  private:
    // Charge now or stop, and what became of it over the window.
    QCoro::Task<> befehl(Befehl b);

    QMainWindow* fenster_;
    MyHomePage* home_;
    std::function<bool()> verfuegbar_;
    std::function<void(const QString&, const QString&)> hinweis_;
    QSystemTrayIcon* symbol_;
    QMenu* menue_;
    QList<QAction*> aktionen_;
    int stand_ = -1;
    bool laedt_ = false;
    bool beendet_ = false;
    bool quitBeimSchliessen_ = true;
};
