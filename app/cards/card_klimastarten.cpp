/*
 * Shows the climate programme and the state of the climate system, and offers a start at once and
 * the way to the setup screen. The start goes through `gibBefehlUndZeige`, which also shows the
 * outcome, and its button rests while that command runs. Setup pushes a route on the navigator and
 * redraws the card if the screen reports a change.
 */
#include "cards/card_klimastarten.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "cards/befehlsanzeige.h"
#include "core/async.h"
#include "core/datumzeit.h"
#include "cycle/programmlauf.h"
#include "cycle/stand.h"
#include "kit/navigator.h"
#include "l10n/localization_extension.h"

namespace {

const QString kRoute = QStringLiteral("/FormKlimaanlage");

}  // namespace

KlimaStarten::KlimaStarten(QWidget* parent) : Karte(parent) {
    const auto& sp = LocalizationExtension::sp(this);
    sofortStarten_ = new QPushButton(sp.sofortStarten(), this);
    einrichten_ = new QPushButton(QStringLiteral("Klimastart Einrichten"), this);
    auto* knoepfe = new QHBoxLayout;
    knoepfe->setSpacing(8);
    for (QPushButton* k : {sofortStarten_, einrichten_}) {
        k->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        knoepfe->addWidget(k);
    }
    aussen()->addLayout(knoepfe);

    connect(sofortStarten_, &QPushButton::clicked, this, [this] { ohneWarten(sofortStarten()); });
    connect(einrichten_, &QPushButton::clicked, this,
            [this] { ohneWartenAufNutzer(einrichten()); });
    // Calls back immediately, so `sofortStarten_` has to be created before this line.
    aktivWennFrei(this, Befehl::klimaSofort,
                  [this](bool frei) { sofortStarten_->setEnabled(frei); });
    neuZeichnen();
}

// The order is a ranking. A status other than "off" wins over everything else; then comes a start
// already sent, shown with its number, for example 2; then a start that is only noted in
// `klimaSofortStarten`. Only when none of these holds is the system shown as off.
QString KlimaStarten::klimaText() const {
    const auto& sp = LocalizationExtension::sp(this);
    if (aktuellerStand().autoInfos->hvacStatus.hvacStatus != QLatin1String("off")) {
        return sp.an();
    }
    const int gesendet = aktuellerStand().arbeitsdaten->befehlKlimaStart;
    if (gesendet > 0) {
        return sp.klimastartGesendet(gesendet);
    }
    return aktuellerStand().ladeKlimaKonfig->klimaSofortStarten ? sp.klimastartAufgenommen()
                                                                : sp.aus();
}

void KlimaStarten::neuZeichnen() {
    const auto& sp = LocalizationExtension::sp(this);
    const LadeKlimaKonfig& k = *aktuellerStand().ladeKlimaKonfig;

    setzeUeberschrift(sp.klimaanlage());
    leereZeilen();
    // Without a programme the stored date has no meaning for the user, so the field stays empty.
    const QString zeit = k.klimaProgramm == KlimaProgramm::Kein_Programm
                             ? QString()
                             : datumzeit::format(k.klimaDatumZeit, datumzeit::datum);
    zeileAnzeigen3(zeit, sp.wiederholung(), k.wiederholungKlimaprogramm ? sp.ja() : sp.nein());
    zeileAnzeigen(sp.klimaanlageHeizung(), klimaText());

    routenPruefen();
}

// Runs with each redraw. The button is enabled only if a navigator is found for the card and knows
// the route, so a press always has a screen to open.
void KlimaStarten::routenPruefen() {
    const Navigator* navigator = Navigator::von(this);
    einrichten_->setEnabled(navigator != nullptr && navigator->hatRoute(kRoute));
}

QCoro::Task<> KlimaStarten::sofortStarten() {
    // Nothing of the card is used after this wait; the guard against its destruction sits in
    // `gibBefehlUndZeige`.
    co_await gibBefehlUndZeige(this, Befehl::klimaSofort);
}

QCoro::Task<> KlimaStarten::einrichten() {
    QPointer<KlimaStarten> selbst(this);
    Navigator* navigator = Navigator::von(this);
    if (navigator == nullptr) {
        co_return;
    }
    // Waits until the pushed screen gives its result, during which the card may be destroyed. The
    // guard is therefore tested before the value. A screen closed without a result yields an
    // invalid `QVariant`, which reads as false, and no redraw follows.
    const QVariant gespeichert = co_await navigator->push(kRoute);
    if (selbst && gespeichert.toBool()) {
        selbst->neuZeichnen();
    }
}
