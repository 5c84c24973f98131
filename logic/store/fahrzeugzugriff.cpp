/*
 * Settles through a lease on the server which of two installations talks to the car, and ends that
 * lease at shutdown. Both coroutines open a connection of their own, make one lease call under the
 * locally kept installation name and close the connection again. A failed open or lease call
 * leaves this installation free to act.
 */
#include "store/fahrzeugzugriff.h"

#include <QUuid>

#include "core/ausgabe.h"
#include "core/clock.h"
#include "state/globals.h"
#include "store/ladedaten.h"
#include "store/serverspeicher.h"

namespace {

// The name this installation holds the lease under, made once and kept locally.
QString installation() {
    LokaleDaten& l = *globals::lokaleDaten;
    if (l.installation.isEmpty()) {
        l.installation = QUuid::createUuid().toString(QUuid::WithoutBraces);
        // Saved at once, so that the next run asks under the same name and can renew its own
        // lease.
        zeile(Schluessel::lokaleDaten).speichereLokal();
    }
    return l.installation;
}

}  // namespace

QCoro::Task<Autozugriff> darfZumAuto() {
    if (!serverBenutzt()) {
        co_return Autozugriff{};
    }
    const QString name = installation();
    ServerOeffnung o = co_await globals::serverZugang()->openUserDB(*globals::configProxyServer);
    if (!o.fehler.isEmpty()) {
        co_return Autozugriff{};  // the open has logged why
    }
    const QDateTime t = jetzt();
    QCoro::Task<std::optional<bool>> pacht =
        o.verbindung->pachte(name, t, t.addSecs(kPachtSekunden));
    const std::optional<bool> gehalten = co_await std::move(pacht);
    o.verbindung->close();
    // An empty optional means that the call failed; a false inside it means that the lease was
    // refused, which the last return passes on.
    if (!gehalten) {
        ausgabe(QStringLiteral("Fahrzeugzugriff: Server antwortet nicht, diese Installation "
                               "fragt selbst"),
                Vorrang::warnung);
        co_return Autozugriff{};
    }
    // Both ends count from the same t, read before the lease call: with 180 and 30 seconds, bis is
    // t + 150 s.
    co_return Autozugriff{*gehalten, t.addSecs(kPachtSekunden - kPachtReserveSekunden)};
}

QCoro::Task<> gibAutoFrei() {
    if (!serverBenutzt() || globals::lokaleDaten->installation.isEmpty()) {
        co_return;
    }
    ServerOeffnung o = co_await globals::serverZugang()->openUserDB(*globals::configProxyServer);
    if (!o.fehler.isEmpty()) {
        co_return;
    }
    // Renewed to end now: a lease the other installation holds stays as it is.
    const QDateTime t = jetzt();
    QCoro::Task<std::optional<bool>> pacht =
        o.verbindung->pachte(globals::lokaleDaten->installation, t, t);
    co_await std::move(pacht);
    o.verbindung->close();
}
