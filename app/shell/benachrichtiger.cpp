/*
 * Shows notifications by either of two ways: a D-Bus call to the desktop's notification service,
 * or the tray icon's message when that service cannot be used. The D-Bus side keeps a small shared
 * record of whether the service exists and reads markup, filled by questions whose answers arrive
 * later through the event loop. `kannZeigen` and `zeige` work from the last answer and never wait
 * for a new one.
 */
#include "shell/benachrichtiger.h"

#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QStringList>
#include <QSystemTrayIcon>
#include <QVariantMap>

#include "kit/klartext.h"

namespace {

constexpr int kAnzeigeMs = 10000;

const QString kDienst = QStringLiteral("org.freedesktop.Notifications");
const QString kPfad = QStringLiteral("/org/freedesktop/Notifications");

}  // namespace

DesktopBenachrichtiger::DesktopBenachrichtiger(const QDBusConnection& bus)
    : bus_(bus), dienst_(std::make_shared<Dienst>()) {
    // Answered long before the first message, so that it goes the right way.
    if (bus_.isConnected()) {
        frageDienst();
    }
}

DesktopBenachrichtiger::~DesktopBenachrichtiger() = default;

void DesktopBenachrichtiger::frageDienst() const {
    // One question at a time: the flag stays set until an answer or an error arrives, so calls in
    // between send nothing.
    if (dienst_->fragt) {
        return;
    }
    dienst_->fragt = true;
    const QDBusMessage frage =
        QDBusMessage::createMethodCall(kDienst, kPfad, kDienst, QStringLiteral("GetCapabilities"));
    auto* beobachter = new QDBusPendingCallWatcher(bus_.asyncCall(frage));
    // The watcher has no parent and may finish after this object is gone. The weak pointer then
    // fails to lock and the answer is dropped, whereas a captured `this` would dangle.
    QObject::connect(beobachter, &QDBusPendingCallWatcher::finished,
                     [dienst = std::weak_ptr<Dienst>(dienst_)](QDBusPendingCallWatcher* w) {
                         w->deleteLater();
                         const QDBusPendingReply<QStringList> antwort = *w;
                         const auto d = dienst.lock();
                         if (!d) {
                             return;
                         }
                         d->fragt = false;
                         if (antwort.isValid()) {
                             d->vorhanden = true;
                             d->liestMarkup =
                                 antwort.value().contains(QStringLiteral("body-markup"));
                         } else if (antwort.error().type() == QDBusError::ServiceUnknown) {
                             // Only this error says that no service runs. After others, such as a
                             // time-out, the last known state stands.
                             d->vorhanden = false;
                         }
                     });
}

bool DesktopBenachrichtiger::kannZeigen() const {
    if (!bus_.isConnected()) {
        return false;
    }
    // The first test asks whether there has been an answer at all, not whether the answer was yes:
    // a service known to read no markup is not asked again here.
    if (!dienst_->liestMarkup || !dienst_->vorhanden) {
        frageDienst();  // a service missing now may be started later
    }
    // The question just sent cannot have been answered yet, so this is the earlier state, true at
    // the beginning. A service started later is seen from a later call on.
    return dienst_->vorhanden;
}

std::optional<bool> DesktopBenachrichtiger::liestMarkup() const {
    return dienst_->liestMarkup;
}

void DesktopBenachrichtiger::zeige(const QString& titel, const QString& text) {
    // Until the service has answered, as nearly every one does: with markup.
    const QString body = klartext::benachrichtigung(text, dienst_->liestMarkup.value_or(true));
    QDBusMessage aufruf =
        QDBusMessage::createMethodCall(kDienst, kPfad, kDienst, QStringLiteral("Notify"));
    // app name, id to replace, icon, summary (never markup), body, actions, hints, time-out
    aufruf << QStringLiteral("Kelvaro") << 0u << QStringLiteral("kelvaro")
           << klartext::gekuerzt(titel) << body << QStringList() << QVariantMap() << kAnzeigeMs;
    bus_.call(aufruf, QDBus::NoBlock);
    // The service may have changed since; the next message goes as it says now.
    frageDienst();
}

TrayBenachrichtiger::TrayBenachrichtiger(QSystemTrayIcon* symbol, std::function<bool()> trayDa,
                                         std::unique_ptr<Benachrichtiger> ersatz)
    : symbol_(symbol), trayDa_(std::move(trayDa)), ersatz_(std::move(ersatz)) {}

TrayBenachrichtiger::~TrayBenachrichtiger() = default;

bool TrayBenachrichtiger::ueberDasSymbol() const {
    // The guarded pointer turns null if the icon is deleted elsewhere, and an empty `trayDa_`
    // counts as no tray.
    return symbol_ && symbol_->isVisible() && trayDa_ && trayDa_() &&
           QSystemTrayIcon::supportsMessages();
}

bool TrayBenachrichtiger::kannZeigen() const {
    return (ersatz_ && ersatz_->kannZeigen()) || ueberDasSymbol();
}

void TrayBenachrichtiger::zeige(const QString& titel, const QString& text) {
    if (ersatz_ && ersatz_->kannZeigen()) {
        ersatz_->zeige(titel, text);
    } else if (ueberDasSymbol()) {
        // Qt's own balloon shows plain text.
        symbol_->showMessage(klartext::gekuerzt(titel), klartext::benachrichtigung(text, false),
                             QSystemTrayIcon::Information, kAnzeigeMs);
    }
}
