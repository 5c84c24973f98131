#include "cards/card_ladenprogrammieren.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/async.h"
#include "core/clock.h"
#include "core/datumzeit.h"
#include "cycle/sequenzen.h"
#include "l10n/localization_extension.h"
#include "shell/dialoge.h"
#include "shell/navigator.h"
#include "state/globals.h"
#include "store/logeintrag.h"
#include "store/speicherdaten.h"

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
    connect(einrichten_, &QPushButton::clicked, this, [this] { ohneWarten(einrichten()); });
    neuZeichnen();
}

void CardLadenProgrammieren::neuZeichnen() {
    const auto& sp = LocalizationExtension::sp(this);
    const LadeKlimaKonfig& k = *globals::ladeKlimaKonfig;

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
    const QString zeit = k.ladeProgrammArt == LadeProgrammArt::Kein_Programm
                             ? QString()
                             : datumzeit::format(k.ladenDatumZeit, datumzeit::datum);
    zeileAnzeigen(art, zeit);
    zeileAnzeigen(sp.wiederholung(), k.wiederholungLadeprogramm ? sp.ja() : sp.nein());

    routenPruefen();
}

void CardLadenProgrammieren::routenPruefen() {
    const Navigator* navigator = Navigator::von(this);
    einrichten_->setEnabled(navigator != nullptr && navigator->hatRoute(kRoute));
}

QCoro::Task<> CardLadenProgrammieren::stop() {
    QPointer<CardLadenProgrammieren> selbst(this);
    const auto& sp = LocalizationExtension::sp(this);
    const QString befehl = sp.befehl();
    const QString gesendet = sp.ladenStoppenWurdeGesendet();

    globals::ladeKlimaKonfig->stop = true;
    co_await insertElement(sp.stopButtonGedrueckt());
    co_await speicherDaten(Schluessel::ladeKlimaKonfig);
    ohneWarten(ladenAuswertungAusfuehrung());
    if (selbst) {
        showAlertDialog(selbst, befehl, gesendet);
    }
}

QCoro::Task<> CardLadenProgrammieren::sofortLaden() {
    QPointer<CardLadenProgrammieren> selbst(this);
    const auto& sp = LocalizationExtension::sp(this);
    const QString befehl = sp.befehl();
    const QString gesendet = sp.ladenStartenWurdeGesendet();

    globals::ladeKlimaKonfig->ladeProgrammArt = LadeProgrammArt::Beginnen_am;
    globals::ladeKlimaKonfig->ladenDatumZeit = jetzt();
    co_await insertElement(sp.sofortLadenButtonGedrueckt());
    co_await speicherDaten(Schluessel::ladeKlimaKonfig);
    co_await speicherDaten(Schluessel::arbeitsdaten);
    co_await ladenAuswertungAusfuehrung();
    if (selbst) {
        showAlertDialog(selbst, befehl, gesendet);
    }
}

QCoro::Task<> CardLadenProgrammieren::einrichten() {
    QPointer<CardLadenProgrammieren> selbst(this);
    Navigator* navigator = Navigator::von(this);
    if (navigator == nullptr) {
        co_return;
    }
    const QVariant gespeichert = co_await navigator->push(kRoute);
    if (selbst && gespeichert.toBool()) {
        selbst->neuZeichnen();
        if (selbst->refreshHome_) {
            selbst->refreshHome_();
        }
    }
}
