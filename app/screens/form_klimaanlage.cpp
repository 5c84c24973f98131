/*
 * Edits the start time and the repetition of the climate programme on a private copy of the
 * record. The controls write into that copy through their signals, and nothing reaches the shared
 * record before speichern(). Saving transfers three fields to the current record and closes with
 * true; cancelling, also through the title bar's back button, closes with false and drops the
 * copy.
 */
#include "screens/form_klimaanlage.h"

#include <QButtonGroup>
#include <QDateTimeEdit>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

#include "cards/befehlsanzeige.h"
#include "core/async.h"
#include "core/clock.h"
#include "core/datumzeit.h"
#include "cycle/stand.h"
#include "kit/bildschirmkarte.h"
#include "kit/farben.h"
#include "kit/titelleiste.h"
#include "l10n/localization_extension.h"

FormKlimaanlage::FormKlimaanlage(QWidget* parent)
    : Bildschirm(parent), kopie_(aktuellerStand().ladeKlimaKonfig->copy()) {
    setObjectName(QStringLiteral("FormKlimaanlage"));
    const auto& sp = LocalizationExtension::sp(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* leiste = new Titelleiste(sp.klimaanlageProgrammieren(), true, this);
    connect(leiste, &Titelleiste::zurueck, this, &FormKlimaanlage::zurueck);
    layout->addWidget(leiste);

    auto* flaeche = new QScrollArea(this);
    flaeche->setWidgetResizable(true);
    flaeche->setFrameShape(QFrame::NoFrame);
    auto* spalte = new QWidget(flaeche);
    auto* karten = new QVBoxLayout(spalte);
    karten->setContentsMargins(12, 12, 12, 12);
    karten->setSpacing(12);
    // Together with the stretch after the last card this keeps the cards in the vertical middle
    // when the window is taller than they are.
    karten->addStretch();
    flaeche->setWidget(spalte);
    // A centred column: on a wide window a switch stays near its text.
    spalte->setMaximumWidth(760);
    flaeche->setAlignment(Qt::AlignHCenter);
    layout->addWidget(flaeche, 1);

    auto* zeit = new Bildschirmkarte(sp.klimaDatumZeit(), spalte);
    datumZeit_ = new QDateTimeEdit(zeit);
    datumZeit_->setObjectName(QStringLiteral("klimaDatumZeit"));
    datumZeit_->setDisplayFormat(QString::fromLatin1(datumzeit::datum));
    datumZeit_->setCalendarPopup(true);
    farben::lesbaresWochenende(datumZeit_->calendarWidget());
    datumZeit_->setAccessibleName(sp.klimaDatumZeit());
    // This must stay ahead of the connection below: presetting the picker with the current moment
    // then changes only the display and does not overwrite the time in the copy.
    datumZeit_->setDateTime(jetzt());
    // Only a turn of the picker sets the programme time.
    connect(datumZeit_, &QDateTimeEdit::dateTimeChanged, this,
            [this](const QDateTime& t) { kopie_.klimaDatumZeit = t; });
    zeit->inhalt()->addWidget(datumZeit_);
    karten->addWidget(zeit);

    auto* wiederholen = new Bildschirmkarte({}, spalte);
    auto* gruppe = new QButtonGroup(this);
    wiederholung_ = new QRadioButton(QStringLiteral("Wiederholung"), wiederholen);
    einmalig_ = new QRadioButton(QStringLiteral("Einmalig"), wiederholen);
    gruppe->addButton(wiederholung_);
    gruppe->addButton(einmalig_);
    (kopie_.wiederholungKlimaprogramm ? wiederholung_ : einmalig_)->setChecked(true);
    // One connection is enough for both buttons. They share an exclusive group, so choosing the
    // other one unchecks this one and toggled arrives with false. The initial choice is made
    // before connecting, since it comes from the copy anyway.
    connect(wiederholung_, &QRadioButton::toggled, this,
            [this](bool an) { kopie_.wiederholungKlimaprogramm = an; });
    auto* reihe = new QHBoxLayout;
    reihe->addStretch();
    reihe->addWidget(wiederholung_);
    reihe->addSpacing(16);
    reihe->addWidget(einmalig_);
    reihe->addStretch();
    wiederholen->inhalt()->addLayout(reihe);
    karten->addWidget(wiederholen);

    auto* aktionen = new Bildschirmkarte({}, spalte);
    abbruch_ = new QPushButton(sp.abbruch(), aktionen);
    speichern_ = new QPushButton(sp.speichern(), aktionen);
    speichern_->setDefault(true);
    auto* knoepfe = new QHBoxLayout;
    knoepfe->addStretch();
    knoepfe->addWidget(abbruch_);
    knoepfe->addSpacing(25);
    knoepfe->addWidget(speichern_);
    knoepfe->addStretch();
    aktionen->inhalt()->addLayout(knoepfe);
    karten->addWidget(aktionen);
    karten->addStretch();

    connect(abbruch_, &QPushButton::clicked, this, &FormKlimaanlage::abbrechen);
    connect(speichern_, &QPushButton::clicked, this, &FormKlimaanlage::speichern);
}

void FormKlimaanlage::resizeEvent(QResizeEvent* event) {
    // A quarter of the screen height would make a field far taller than its text; a
    // little extra height keeps it easy to hit.
    datumZeit_->setMinimumHeight(std::clamp(height() / 4, 36, 44));
    Bildschirm::resizeEvent(event);
}

void FormKlimaanlage::abbrechen() {
    schliessen(false);
}

void FormKlimaanlage::speichern() {
    // Only the programme's fields are taken into the record as it is now,
    // so that what the cycle changed meanwhile stays.
    aendereOhneWarten(
        Programmlauf::aktuell().aendere<LadeKlimaKonfig>([kopie = kopie_](LadeKlimaKonfig& neu) {
            // Saving always selects the timed programme, whatever kind was set before; the other
            // two fields only say when it starts and whether it repeats.
            neu.klimaProgramm = KlimaProgramm::Beginnen_am;
            neu.klimaDatumZeit = kopie.klimaDatumZeit;
            neu.wiederholungKlimaprogramm = kopie.wiederholungKlimaprogramm;
        }));
    // The true tells the caller that the user chose to save. It is no word on the outcome, which
    // is not awaited here.
    schliessen(true);
}
