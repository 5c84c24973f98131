// Where a notification goes: the tray icon's message or the desktop's
// notification service in the program, a recorder in the tests.
#pragma once

#include <QPointer>
#include <QString>
#include <QSystemTrayIcon>
#include <functional>
#include <memory>

class Benachrichtiger {
  public:
    virtual ~Benachrichtiger() = default;
    // False where nothing could show it; the message is then dropped.
    virtual bool kannZeigen() const = 0;
    virtual void zeige(const QString& titel, const QString& text) = 0;
};

// Straight to org.freedesktop.Notifications on the session bus, for desktops
// that show notifications but have no tray. The call does not wait for an
// answer: a missing service only loses the message.
class DesktopBenachrichtiger : public Benachrichtiger {
  public:
    bool kannZeigen() const override;
    void zeige(const QString& titel, const QString& text) override;
};

// Through the tray icon while the desktop has a tray (it hands the message to
// the notification service or shows its own balloon), else through `ersatz`.
class TrayBenachrichtiger : public Benachrichtiger {
  public:
    TrayBenachrichtiger(QSystemTrayIcon* symbol, std::function<bool()> trayDa,
                        std::unique_ptr<Benachrichtiger> ersatz);
    ~TrayBenachrichtiger() override;
    bool kannZeigen() const override;
    void zeige(const QString& titel, const QString& text) override;

  private:
    bool ueberDasSymbol() const;

    QPointer<QSystemTrayIcon> symbol_;
    std::function<bool()> trayDa_;
    std::unique_ptr<Benachrichtiger> ersatz_;
};
