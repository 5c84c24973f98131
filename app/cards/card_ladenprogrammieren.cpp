/*
 * Shows the charge programme held in the current state and offers three buttons: two give a
 * command to the car, the third opens the programme screen. The card keeps no copy of the
 * programme; neuZeichnen reads it afresh from aktuellerStand() each time. The command buttons are
 * switched by aktivWennFrei, the setup button by routenPruefen.
 */
#include "cards/card_ladenprogrammieren.h"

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

const QString kRoute = QStringLiteral("/FormLadeprogramm");

}  // namespace

CardLadenProgrammieren::CardLadenProgrammieren(std::function<void()> refreshHome, QWidget* parent)
    : Karte(parent), refreshHome_(std::move(refreshHome)) {
    const auto& sp = LocalizationExtension::sp(this);
    stop_ = new QPushButton(sp.stop(), this);
    sofortLaden_ = new QPushButton(sp.sofortLaden(), this);
    einrichten_ = new QPushButton(sp.einrichten(), this);
    auto* knoepfe = new QHBoxLayout;
    knoepfe->setSpacing(8);
    for (QPushButton* k : {stop_, sofortLaden_, einrichten_}) {
        k->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        knoepfe->addWidget(k);
    }
    aussen()->addLayout(knoepfe);

    connect(stop_, &QPushButton::clicked, this, [this] { ohneWarten(stop()); });
    connect(sofortLaden_, &QPushButton::clicked, this, [this] { ohneWarten(sofortLaden()); });
    connect(einrichten_, &QPushButton::clicked, this,
            [this] { ohneWartenAufNutzer(einrichten()); });
    aktivWennFrei(this, Befehl::ladenStoppen, [this](bool frei) { stop_->setEnabled(frei); });
    aktivWennFrei(this, Befehl::ladenSofort, [this](bool frei) { sofortLaden_->setEnabled(frei); });
    // Comes last because it ends in routenPruefen, which uses einrichten_; the button pointers
    // have no value until they are created above.
    neuZeichnen();
}

void CardLadenProgrammieren::neuZeichnen() {
    const auto& sp = LocalizationExtension::sp(this);
    const LadeKlimaKonfig& k = *aktuellerStand().ladeKlimaKonfig;

    setzeUeberschrift(sp.ladenProgrammieren());
    leereZeilen();
    QString art;
    switch (k.ladeProgrammArt) {
        case LadeProgrammArt::Kein_Programm:
            art = sp.keinProgramm();
            break;
        case LadeProgrammArt::Beginnen_am:
            art = sp.beginnenAm();
            break;
        case LadeProgrammArt::Beenden_am:
            art = sp.beendenAm();
            break;
        case LadeProgrammArt::Beenden80_am:
            art = sp.beenden80Am();
            break;
        default:
            art = sp.unbekannt();
    }
    // Only Kein_Programm blanks the time. A kind that fell to the default above still shows its
    // date, beside the "unknown" text.
    const QString zeit = k.ladeProgrammArt == LadeProgrammArt::Kein_Programm
                             ? QString()
                             : datumzeit::format(k.ladenDatumZeit, datumzeit::datum);
    zeileAnzeigen(art, zeit);
    zeileAnzeigen(sp.wiederholung(), k.wiederholungLadeprogramm ? sp.ja() : sp.nein());

    routenPruefen();
}

void CardLadenProgrammieren::routenPruefen() {
    const Navigator* navigator = Navigator::von(this);
    // Without a navigator, or without this route in it, the button is disabled and stays so until
    // the next call, which every redraw makes.
    einrichten_->setEnabled(navigator != nullptr && navigator->hatRoute(kRoute));
}

QCoro::Task<> CardLadenProgrammieren::stop() {
    co_await gibBefehlUndZeige(this, Befehl::ladenStoppen);
}

QCoro::Task<> CardLadenProgrammieren::sofortLaden() {
    co_await gibBefehlUndZeige(this, Befehl::ladenSofort);
}

QCoro::Task<> CardLadenProgrammieren::einrichten() {
    // The card may be destroyed while the programme screen is open; the guarded pointer is then
    // null, and it is tested before any member is used.
    QPointer<CardLadenProgrammieren> selbst(this);
    Navigator* navigator = Navigator::von(this);
    if (navigator == nullptr) {
        co_return;
    }
    const QVariant gespeichert = co_await navigator->push(kRoute);
    // An empty QVariant reads as false, so a screen that closes without a result redraws nothing.
    if (selbst && gespeichert.toBool()) {
        selbst->neuZeichnen();
        // An empty std::function throws when called, hence the test.
        if (selbst->refreshHome_) {
            selbst->refreshHome_();
        }
    }
}
