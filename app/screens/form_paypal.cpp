/*
 * Lays out a page from top to bottom with thanks, a product line with a copy button, notes on the
 * payment comment and a donate button. The buttons are independent of each other: one puts
 * produktZeile() on the clipboard, the other opens the address that spendenAdresse() joins from
 * the build settings. Nothing is stored, and neither action changes the page.
 */
#include "screens/form_paypal.h"

#include <kelvaro_build.h>

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/ausgabe.h"
#include "kit/tafel.h"
#include "kit/titelleiste.h"
#include "kit/urloeffner.h"
#include "l10n/localization_extension.h"

namespace {}  // namespace

// The button id is appended directly, with nothing put between, so donateUrl has to end exactly
// where the id begins.
QUrl FormPayPal::spendenAdresse() {
    return QUrl(QString::fromUtf8(kelvaro::build::donateUrl) +
                QString::fromUtf8(kelvaro::build::donateButtonId));
}

FormPayPal::FormPayPal(QWidget* parent) : Bildschirm(parent) {
    setObjectName(QStringLiteral("formPayPal"));
    const AppLocalizations& sp = LocalizationExtension::sp(this);
    auto* tafel = baueSeite(this, sp.cappuccinoUnterstuetzung());

    auto* karte = new QVBoxLayout(tafel);
    karte->setContentsMargins(20, 16, 20, 20);
    karte->setSpacing(4);
    // Adds a wrapped label below the previous entry and returns it, so that the caller can still
    // change its font or make it selectable.
    auto text = [tafel, karte](const QString& t) {
        auto* l = new QLabel(t, tafel);
        l->setWordWrap(true);
        karte->addWidget(l);
        return l;
    };
    auto leerzeile = [karte] { karte->addSpacing(14); };

    QLabel* kopf = text(sp.dankeFuerDenCappuccino());
    QFont f = kopf->font();
    f.setBold(true);
    // Scales with the label's own font: 10 points become 13.
    f.setPointSizeF(f.pointSizeF() * 1.3);
    kopf->setFont(f);
    karte->addSpacing(6);
    text(sp.derButtonKopiertDieInformation());
    leerzeile();
    QLabel* produkt = text(produktZeile());
    produkt->setObjectName(QStringLiteral("produkt"));
    produkt->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont fett = produkt->font();
    fett.setBold(true);
    produkt->setFont(fett);
    leerzeile();
    kopieren_ = new QPushButton(sp.inZwischenablage(), tafel);
    kopieren_->setObjectName(QStringLiteral("inZwischenablage"));
    kopieren_->setMinimumHeight(34);
    kopieren_->setMinimumWidth(kopieren_->sizeHint().width() + 24);
    karte->addWidget(kopieren_, 0, Qt::AlignLeft);
    leerzeile();
    text(sp.bitteAlsKommentarBeiPayPalEinfuegen());
    QLabel* forum = text(sp.gerneAuchVomValmekor());
    forum->setTextInteractionFlags(Qt::TextSelectableByMouse);
    text(sp.euernUsernamen());
    leerzeile();
    text(sp.damitIchWeiss());
    text(sp.woherDerappuccinoKommt());
    leerzeile();

    // The payment service's own button look: its label on black.
    spenden_ = new QPushButton(QStringLiteral("Donate with Paypal"), tafel);
    spenden_->setObjectName(QStringLiteral("donate"));
    spenden_->setMinimumHeight(44);
    spenden_->setMinimumWidth(220);
    spenden_->setCursor(Qt::PointingHandCursor);
    // The radius of 22 is half the minimum height of 44, which gives round ends. With border: none
    // the usual frame is gone, so the focus rule draws one in the highlight colour for keyboard
    // users.
    spenden_->setStyleSheet(
        QStringLiteral("QPushButton { background: black; color: white; font-weight: bold;"
                       " border: none; border-radius: 22px; padding: 0 24px; }"
                       " QPushButton:hover { background: #333333; }"
                       " QPushButton:focus { border: 3px solid palette(highlight); }"));
    karte->addWidget(spenden_, 0, Qt::AlignHCenter);

    connect(kopieren_, &QPushButton::clicked, this, &FormPayPal::kopieren);
    connect(spenden_, &QPushButton::clicked, this, [this] { spenden(); });
}

void FormPayPal::kopieren() {
    QApplication::clipboard()->setText(produktZeile());
}

// The result tells a caller whether the address could be opened; the button's click handler
// ignores it.
bool FormPayPal::spenden() {
    const QUrl adresse = spendenAdresse();
    if (urlOeffner::oeffnen(adresse)) {
        return true;
    }
    ausgabe(QStringLiteral("Donate button: could not open ") + adresse.toString());
    return false;
}
