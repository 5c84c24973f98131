// The application object: built once after the records are loaded. It
// chooses the interface language, computes the title and builds the window
// with the navigator over the home screen.
#pragma once

#include <QMainWindow>
#include <QString>
#include <memory>

class MyHomePage;
class Navigator;

// The home screen's title: a prompt while the cloud login is the placeholder,
// else "Kelvaro " and the version. Not translated.
QString titel();

class MyApp {
  public:
    MyApp();
    ~MyApp();
    MyApp(const MyApp&) = delete;
    MyApp& operator=(const MyApp&) = delete;

    // The language in use for this run.
    QString sprache() const { return sprache_; }
    QMainWindow* fenster() const { return fenster_.get(); }
    MyHomePage* home() const { return home_; }
    Navigator* navigator() const { return navigator_; }

  private:
    QString sprache_;
    std::unique_ptr<QMainWindow> fenster_;
    MyHomePage* home_;
    Navigator* navigator_;
};
