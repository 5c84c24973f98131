#include "shell/benachrichtiger.h"

#include <QSystemTrayIcon>

namespace {

constexpr int kAnzeigeMs = 10000;

}  // namespace

bool TrayBenachrichtiger::kannZeigen() const {
    return symbol_ && symbol_->isVisible() && QSystemTrayIcon::supportsMessages();
}

void TrayBenachrichtiger::zeige(const QString& titel, const QString& text) {
    if (kannZeigen()) {
        symbol_->showMessage(titel, text, QSystemTrayIcon::Information, kAnzeigeMs);
    }
}
