#include "shell/benachrichtiger.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QStringList>
#include <QSystemTrayIcon>
#include <QVariantMap>

namespace {

constexpr int kAnzeigeMs = 10000;

}  // namespace

bool DesktopBenachrichtiger::kannZeigen() const {
    return QDBusConnection::sessionBus().isConnected();
}

void DesktopBenachrichtiger::zeige(const QString& titel, const QString& text) {
    QDBusMessage aufruf = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.Notifications"),
        QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
    // app name, id to replace, icon, summary, body, actions, hints, time-out
    aufruf << QStringLiteral("Kelvaro") << 0u << QStringLiteral("kelvaro") << titel << text
           << QStringList() << QVariantMap() << kAnzeigeMs;
    QDBusConnection::sessionBus().call(aufruf, QDBus::NoBlock);
}

TrayBenachrichtiger::TrayBenachrichtiger(QSystemTrayIcon* symbol, std::function<bool()> trayDa,
                                         std::unique_ptr<Benachrichtiger> ersatz)
    : symbol_(symbol), trayDa_(std::move(trayDa)), ersatz_(std::move(ersatz)) {}

TrayBenachrichtiger::~TrayBenachrichtiger() = default;

bool TrayBenachrichtiger::ueberDasSymbol() const {
    return symbol_ && symbol_->isVisible() && trayDa_ && trayDa_() &&
           QSystemTrayIcon::supportsMessages();
}

bool TrayBenachrichtiger::kannZeigen() const {
    return ueberDasSymbol() || (ersatz_ && ersatz_->kannZeigen());
}

void TrayBenachrichtiger::zeige(const QString& titel, const QString& text) {
    if (ueberDasSymbol()) {
        symbol_->showMessage(titel, text, QSystemTrayIcon::Information, kAnzeigeMs);
    } else if (ersatz_ && ersatz_->kannZeigen()) {
        ersatz_->zeige(titel, text);
    }
}
