/*
 * Lets the user switch the cloud contact on, off, or off for some hours, and shows which of these
 * is set. Each choice goes to the program run as a task, and `ausfuehren` redraws the card before
 * and after the wait and shows a failure. A short press on the pause button starts a pause with
 * the stored hours, a long one opens `StundenDialog`, whose number goes through the same path. The
 * buttons rest while a contact command runs.
 */
#include "cards/card_daciaserverabfrage.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "cards/befehlsanzeige.h"
#include "core/async.h"
#include "core/datumzeit.h"
#include "cycle/stand.h"
#include "kit/dialoge.h"
#include "kit/farben.h"
#include "kit/langdruckknopf.h"

namespace {

// Five digits are more than eleven years; longer input could only overflow.
constexpr int kStellen = 5;

// The colours come from the palette of the parent, so the button must have one. The property keeps
// the choice readable apart from the style.
void markiere(QPushButton* knopf, bool gewaehlt) {
    knopf->setProperty("gewaehlt", gewaehlt);
    knopf->setStyleSheet(farben::wahlknopfStil(knopf->parentWidget()->palette(), gewaehlt));
}

}  // namespace

StundenDialog::StundenDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("stundenDialog"));
    setWindowTitle(QStringLiteral("Stunden eingeben"));
    setWindowModality(Qt::WindowModal);
    // The dialog frees itself once closed, so a pointer to it must not be kept beyond that.
    setAttribute(Qt::WA_DeleteOnClose);
    setMinimumWidth(260);
    rahmen(this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 16);
    layout->setSpacing(14);
    auto* titel = new QLabel(windowTitle(), this);
    QFont f = titel->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.25);
    titel->setFont(f);
    layout->addWidget(titel);

    feld_ = new QLineEdit(QString::number(aktuellerStand().config->daciaAbfrageAusStd), this);
    // The pattern lets through digits only, so no sign can be typed. It also accepts an empty
    // field, which `stunden` turns into 1.
    feld_->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), feld_));
    feld_->setMaxLength(kStellen);
    feld_->setInputMethodHints(Qt::ImhDigitsOnly);
    feld_->selectAll();
    layout->addWidget(feld_);

    abbrechen_ = new QPushButton(QStringLiteral("Abbrechen"), this);
    ok_ = new QPushButton(QStringLiteral("OK"), this);
    ok_->setDefault(true);
    auto* reihe = new QHBoxLayout;
    reihe->addStretch();
    reihe->addWidget(abbrechen_);
    reihe->addWidget(ok_);
    layout->addLayout(reihe);

    connect(abbrechen_, &QPushButton::clicked, this, &QDialog::reject);
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
    feld_->setFocus();
}

// An empty field does not convert and counts as 1, whereas a typed 0 converts and is returned as
// 0. The largest input, 99999, fits an `int`.
int StundenDialog::stunden() const {
    bool ok = false;
    const int wert = feld_->text().toInt(&ok);
    return ok ? wert : 1;
}

CardDaciaServerAbfrage::CardDaciaServerAbfrage(QWidget* parent) : Karte(parent) {
    setzeUeberschrift(QStringLiteral("Dacia-Server Kontakt"));

    auto* innen = new QFrame(this);
    innen->setObjectName(QStringLiteral("zeile"));
    auto* reihe = new QHBoxLayout(innen);
    reihe->setContentsMargins(8, 8, 8, 8);
    reihe->setSpacing(8);
    an_ = new QPushButton(QStringLiteral("An"), innen);
    aus_ = new QPushButton(QStringLiteral("Aus"), innen);
    pause_ = new LangdruckKnopf(innen);
    pause_->setToolTip(QStringLiteral("Lang drücken oder Rechtsklick: Stunden eingeben"));
    // The cast gives the braced list one element type; `LangdruckKnopf*` beside `QPushButton*`
    // would not be deduced.
    for (QPushButton* k : {an_, aus_, static_cast<QPushButton*>(pause_)}) {
        k->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        k->setMinimumWidth(0);
    }
    reihe->addWidget(an_, 1);
    reihe->addWidget(aus_, 1);
    reihe->addWidget(pause_, 2);
    aussen()->insertWidget(2, innen);
    aussen()->addSpacing(8);

    connect(an_, &QPushButton::clicked, this, [this] { waehle(DaciaKontaktMode::An); });
    connect(aus_, &QPushButton::clicked, this, [this] { waehle(DaciaKontaktMode::Aus); });
    connect(pause_, &LangdruckKnopf::kurz, this, &CardDaciaServerAbfrage::pauseStarten);
    connect(pause_, &LangdruckKnopf::lang, this, [this] { stundenEingeben(); });
    // The callback runs at once with the present state, so all three buttons must exist before
    // this call.
    aktivWennFrei(this, Befehl::kontakt, [this](bool frei) {
        for (QPushButton* k : {an_, aus_, static_cast<QPushButton*>(pause_)}) {
            k->setEnabled(frei);
        }
    });
    neuZeichnen();
}

QPushButton* CardDaciaServerAbfrage::anKnopf() const {
    return an_;
}

QPushButton* CardDaciaServerAbfrage::ausKnopf() const {
    return aus_;
}

// The pause button carries the stored number of hours in every mode, whereas the row with the end
// time appears only in mode `Stunden`.
void CardDaciaServerAbfrage::neuZeichnen() {
    const Config& c = *aktuellerStand().config;
    pause_->setText(QString::number(c.daciaAbfrageAusStd) + QStringLiteral(" Std. Aus"));
    markiere(an_, c.daciaKontaktMode == DaciaKontaktMode::An);
    markiere(aus_, c.daciaKontaktMode == DaciaKontaktMode::Aus);
    markiere(pause_, c.daciaKontaktMode == DaciaKontaktMode::Stunden);

    leereZeilen();
    if (c.daciaKontaktMode == DaciaKontaktMode::Stunden) {
        zeileAnzeigen(QStringLiteral("Ausgeschaltet bis:"),
                      datumzeit::format(c.daciaAbfrageAusBis, datumzeit::datum));
    }
}

void CardDaciaServerAbfrage::waehle(DaciaKontaktMode mode) {
    ausfuehren(Programmlauf::aktuell().kontaktModusWaehlen(mode));
}

void CardDaciaServerAbfrage::pauseStarten() {
    ausfuehren(Programmlauf::aktuell().kontaktModusWaehlen(DaciaKontaktMode::Stunden));
}

// Takes a task that the caller has already obtained from the program run. The contact command has
// no success message, so only a failure leads to a dialog.
void CardDaciaServerAbfrage::ausfuehren(QCoro::Task<Befehlsausgang> befehl) {
    // The command has set the record before it waits for the save: the card
    // shows the new state at once, and says so only when the save failed.
    neuZeichnen();
    // Guard and task are parameters, not captures, because the lambda object is gone before the
    // coroutine ends. If the card is destroyed during the wait, `selbst` is null: the redraw is
    // skipped and `zeigeBefehlsausgang` does nothing.
    ohneWarten([](QPointer<CardDaciaServerAbfrage> selbst,
                  QCoro::Task<Befehlsausgang> b) -> QCoro::Task<> {
        const Befehlsausgang ausgang = co_await std::move(b);
        if (selbst) {
            selbst->neuZeichnen();
        }
        zeigeBefehlsausgang(selbst, Befehl::kontakt, ausgang);
    }(this, std::move(befehl)));
}

StundenDialog* CardDaciaServerAbfrage::stundenEingeben() {
    // The window is the parent, not the card, so the dialog can outlive the card. The connections
    // have the card as context and end with it.
    auto* dialog = new StundenDialog(window());
    QPointer<CardDaciaServerAbfrage> selbst(this);
    connect(dialog, &QDialog::accepted, this, [selbst, dialog] {
        if (selbst) {
            // The field can still be read here: deletion on close is deferred to the event loop,
            // after this slot has run.
            selbst->ausfuehren(Programmlauf::aktuell().pauseDauerWaehlen(dialog->stunden()));
        }
    });
    // "Abbrechen" changes nothing, but the card is drawn anew all the same.
    connect(dialog, &QDialog::rejected, this, [selbst] {
        if (selbst) {
            selbst->neuZeichnen();
        }
    });
    // `open` returns at once, so the result arrives only through the two signals connected above.
    dialog->open();
    return dialog;
}
