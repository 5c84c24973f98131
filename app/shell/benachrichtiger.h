// Where a notification goes: the tray icon's message in the program, a
// recorder in the tests.
#pragma once

#include <QPointer>
#include <QString>
#include <QSystemTrayIcon>

class Benachrichtiger {
  public:
    virtual ~Benachrichtiger() = default;
    // False where nothing could show it; the message is then dropped.
    virtual bool kannZeigen() const = 0;
    virtual void zeige(const QString& titel, const QString& text) = 0;
};

// Through the tray icon, which hands it to the desktop's notification
// service or shows its own balloon. Without a visible icon nothing shows.
class TrayBenachrichtiger : public Benachrichtiger {
  public:
    explicit TrayBenachrichtiger(QSystemTrayIcon* symbol) : symbol_(symbol) {}
    bool kannZeigen() const override;
    void zeige(const QString& titel, const QString& text) override;

  private:
    QPointer<QSystemTrayIcon> symbol_;
};
