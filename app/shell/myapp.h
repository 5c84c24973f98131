// The application object: built once after the records are loaded. It
// chooses the interface language, computes the title and builds the window
// with the navigator over the home screen, the tray icon where the desktop
// has a tray, and the notifications.
#pragma once

#include <QMainWindow>
#include <QString>
#include <functional>
#include <memory>

class Benachrichtigungen;
class MyHomePage;
class Navigator;
class Tray;

// The home screen's title: a prompt while the cloud login is the placeholder,
// else "Kelvaro " and the version. Not translated.
QString titel();

// The window's size and place as this installation last left them: read at
// the start, written at the end. A place that lies on no screen any more
// keeps only the size.
void fensterplatzLaden(QWidget& fenster);
void fensterplatzSpeichern(const QWidget& fenster);

class MyApp {
  public:
    // `trayVerfuegbar` tells whether the desktop offers a tray; empty asks
    // the desktop. Tests give their own answer.
    explicit MyApp(std::function<bool()> trayVerfuegbar = {});
    ~MyApp();
    MyApp(const MyApp&) = delete;
    MyApp& operator=(const MyApp&) = delete;

    // The language in use for this run.
    QString sprache() const { return sprache_; }
    QMainWindow* fenster() const { return fenster_.get(); }
    MyHomePage* home() const { return home_; }
    Navigator* navigator() const { return navigator_; }
    // Null where the desktop has no tray.
    Tray* tray() const { return tray_.get(); }
    Benachrichtigungen* benachrichtigungen() const { return benachrichtigungen_.get(); }

    // A second start of the program asks for the window: shown, also from
    // the tray, raised and given the focus. `aktivierung` is the desktop's
    // token that the second start was given for handing on the focus.
    void fensterZeigen(const QString& aktivierung = {});

  private:
    QString sprache_;
    std::unique_ptr<QMainWindow> fenster_;
    MyHomePage* home_;
    Navigator* navigator_;
    // Declared after the window, so that both go before it.
    std::unique_ptr<Tray> tray_;
    std::unique_ptr<Benachrichtigungen> benachrichtigungen_;
};
