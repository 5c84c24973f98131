// Where a notification goes: the tray icon's message or the desktop's
// notification service in the program, a recorder in the tests.
#pragma once

#include <QDBusConnection>
#include <QPointer>
#include <QString>
#include <QSystemTrayIcon>
#include <functional>
#include <memory>
#include <optional>

class Benachrichtiger {
  public:
    virtual ~Benachrichtiger() = default;
    // False where nothing could show it; the message is then dropped.
    virtual bool kannZeigen() const = 0;
    virtual void zeige(const QString& titel, const QString& text) = 0;
};

// Straight to org.freedesktop.Notifications on the session bus (or the bus
// given). The call does not wait for an answer: a missing service only loses
// the message. The service may read the body as markup, so the body goes
// escaped unless the service said it reads none. Whether there is a service
// and what it can do is asked without waiting, at once and again with every
// message.
class DesktopBenachrichtiger : public Benachrichtiger {
  public:
    explicit DesktopBenachrichtiger(const QDBusConnection& bus = QDBusConnection::sessionBus());
    ~DesktopBenachrichtiger() override;
    // False also while the bus says that no such service runs.
    bool kannZeigen() const override;
    void zeige(const QString& titel, const QString& text) override;
    // Whether the service reads markup in the body; none before its first answer.
    std::optional<bool> liestMarkup() const;

  private:
    struct Dienst {
        bool fragt = false;
        bool vorhanden = true;
        std::optional<bool> liestMarkup;
    };

    void frageDienst() const;

    QDBusConnection bus_;
    std::shared_ptr<Dienst> dienst_;
};

// Through the desktop's notification service (`ersatz`) where there is one,
// else through the tray icon's own balloon while the desktop has a tray. Not
// the tray icon first: on a desktop with a status-notifier tray Qt hands the
// message on to the notification service unescaped, as markup.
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
