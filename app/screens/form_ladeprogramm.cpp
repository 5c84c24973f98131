/*
 * Edits the charging settings, which are spread over two records, on working copies, and writes
 * them back when the user leaves. Each control changes a copy and most then call neuZeichnen(),
 * which brings the cards and switches in line with the copies. A second pair of copies keeps the
 * values from opening time. verlassen() compares the two pairs, carries only the differences into
 * the current records, waits for both changes and then closes the screen.
 */
#include "screens/form_ladeprogramm.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDateTimeEdit>
#include <QHBoxLayout>
#include <QPointer>
#include <QRadioButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "cards/card_ladebegrenzung.h"
#include "cards/customradiobuttonwithedit.h"
#include "core/async.h"
#include "core/datumzeit.h"
#include "cycle/programmlauf.h"
#include "cycle/stand.h"
#include "kit/bildschirmkarte.h"
#include "kit/farben.h"
#include "kit/titelleiste.h"
#include "l10n/localization_extension.h"

namespace {

// Takes every field the screen edits that the user changed, and only those,
// into the record as it is now: a change the cycle made meanwhile to another
// field survives leaving the screen.
template <class R, class F>
bool uebernimm(R& ziel, const R& vorher, const R& neu, F R::*feld) {
    // The comparison is with the value from opening time, not with the target. With 80 before and
    // 80 now, a target that has meanwhile become 90 stays 90; with 70 now, the target becomes 70.
    // The result says whether the user changed the field, even if the target already held the new
    // value.
    if (neu.*feld == vorher.*feld) {
        return false;
    }
    ziel.*feld = neu.*feld;
    return true;
}

}  // namespace

// The starting values are copied from the working copies, so those have to be initialised first.
// C++ follows the order in which the members are declared, not the order of this list, so moving
// the declarations can break it.
FormLadeprogramm::FormLadeprogramm(QWidget* parent)
    : Bildschirm(parent),
      _localConfig(std::make_shared<Config>(aktuellerStand().config->copy())),
      _localLadeKlimaKonfig(
          std::make_shared<LadeKlimaKonfig>(aktuellerStand().ladeKlimaKonfig->copy())),
      configVorher_(*_localConfig),
      ladeKlimaKonfigVorher_(*_localLadeKlimaKonfig) {
    setObjectName(QStringLiteral("FormLadeprogramm"));
    const auto& sp = LocalizationExtension::sp(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* leiste = new Titelleiste(sp.ladekonfiguration(), true, this);
    connect(leiste, &Titelleiste::zurueck, this, &FormLadeprogramm::zurueck);
    layout->addWidget(leiste);

    auto* flaeche = new QScrollArea(this);
    flaeche->setWidgetResizable(true);
    flaeche->setFrameShape(QFrame::NoFrame);
    auto* spalte = new QWidget(flaeche);
    auto* karten = new QVBoxLayout(spalte);
    karten->setContentsMargins(12, 12, 12, 12);
    karten->setSpacing(12);
    flaeche->setWidget(spalte);
    // A centred column: on a wide window a switch stays near its text.
    spalte->setMaximumWidth(760);
    flaeche->setAlignment(Qt::AlignHCenter);
    layout->addWidget(flaeche, 1);

    // 1. The charge limit.
    ladebegrenzung_ = new CardLadebegrenzung(
        _localConfig,
        [this](Config neu) {
            // The card returns a complete Config, which becomes a new object. Both cards still
            // hold the previous pointer at this moment, so neuZeichnen() has to follow and hand
            // them the new one.
            _localConfig = std::make_shared<Config>(std::move(neu));
            neuZeichnen();
        },
        spalte);
    karten->addWidget(ladebegrenzung_);

    // 2. The programme.
    auto* programm = new Bildschirmkarte(sp.ladeprogramm(), spalte);
    const std::array<QString, 4> schalterTexte{
        sp.ladenstartenImmerAktiv(), sp.ladegrenzeImmerAktiv(), sp.abschaltung100PDurchApp(),
        sp.externeLadesteuerungErlauben()};
    // The index ties three places together: the texts above, the cases below and the values in
    // neuZeichnen(). A new or moved switch has to change in all of them. Indices 0 to 2 belong to
    // Config, 3 to the other record.
    for (size_t i = 0; i < 4; ++i) {
        schalter_[i] = neuerSchalter(schalterTexte[i], programm);
        programm->zeile(schalterTexte[i], schalter_[i]);
        connect(schalter_[i], &QCheckBox::toggled, this, [this, i](bool an) {
            switch (i) {
                case 0:
                    _localConfig->ladestartImmerAktiv = an;
                    break;
                case 1:
                    _localConfig->ladegrenzeImmerAktiv = an;
                    break;
                case 2:
                    _localConfig->app100PAbschaltung = an;
                    break;
                default:
                    _localLadeKlimaKonfig->externErlaubt = an;
            }
            neuZeichnen();
        });
    }
    programmAuswahl_ = new CustomRadioButtonWithEdit(
        _localLadeKlimaKonfig, _localConfig,
        [this](int prozent) {
            _localConfig->beendenXAm = prozent;
            neuZeichnen();
        },
        programm);
    programm->inhalt()->addWidget(programmAuswahl_);
    auto* gruppe = new QButtonGroup(this);
    wiederholung_ = new QRadioButton(QStringLiteral("Wiederholung"), programm);
    einmalig_ = new QRadioButton(QStringLiteral("Einmalig"), programm);
    gruppe->addButton(wiederholung_);
    gruppe->addButton(einmalig_);
    auto* reihe = new QHBoxLayout;
    reihe->addStretch();
    reihe->addWidget(wiederholung_);
    reihe->addSpacing(16);
    reihe->addWidget(einmalig_);
    reihe->addStretch();
    programm->inhalt()->addLayout(reihe);
    // Only this button of the exclusive pair is connected: picking the other one unchecks it and
    // delivers false.
    connect(wiederholung_, &QRadioButton::toggled, this,
            [this](bool an) { _localLadeKlimaKonfig->wiederholungLadeprogramm = an; });
    karten->addWidget(programm);

    // 3. The programme time.
    auto* datum = new Bildschirmkarte(QStringLiteral("Lade-Datum/Zeit"), spalte);
    datumSchalter_ = neuerSchalter(sp.ladeDatumUhrzeitAnzeigen(), datum);
    datum->zeile(sp.ladeDatumUhrzeitAnzeigen(), datumSchalter_);
    connect(datumSchalter_, &QCheckBox::toggled, this, [this](bool an) {
        _localConfig->datumAnzeigeLaden = an;
        neuZeichnen();
    });
    datumZeit_ = new QDateTimeEdit(datum);
    datumZeit_->setObjectName(QStringLiteral("ladenDatumZeit"));
    datumZeit_->setDisplayFormat(QString::fromLatin1(datumzeit::datum));
    datumZeit_->setCalendarPopup(true);
    farben::lesbaresWochenende(datumZeit_->calendarWidget());
    datumZeit_->setAccessibleName(QStringLiteral("Lade-Datum/Zeit"));
    datumZeit_->setDateTime(_localLadeKlimaKonfig->ladenDatumZeit.isValid()
                                ? _localLadeKlimaKonfig->ladenDatumZeit
                                : QDateTime(QDate::currentDate(), QTime(7, 0)));
    datum->inhalt()->addWidget(datumZeit_);
    connect(datumZeit_, &QDateTimeEdit::dateTimeChanged, this,
            [this](const QDateTime& t) { _localLadeKlimaKonfig->ladenDatumZeit = t; });
    karten->addWidget(datum);
    karten->addStretch();

    // The switches and radio buttons have no values until now. The call has to come last, since it
    // touches every control created above.
    neuZeichnen();
}

void FormLadeprogramm::neuZeichnen() {
    // The Config pointer may have been replaced since the last call, so both cards get it again.
    // The other record is changed in place and keeps its pointer.
    ladebegrenzung_->setzeConfig(_localConfig);
    programmAuswahl_->setzeConfig(_localConfig);
    const std::array<bool, 4> werte{
        _localConfig->ladestartImmerAktiv, _localConfig->ladegrenzeImmerAktiv,
        _localConfig->app100PAbschaltung, _localLadeKlimaKonfig->externErlaubt};
    for (size_t i = 0; i < 4; ++i) {
        // Without the blocker a changed check mark would emit toggled, and its handler would start
        // another neuZeichnen() in the middle of this one.
        const QSignalBlocker still(schalter_[i]);
        schalter_[i]->setChecked(werte[i]);
    }
    {
        // Checking one button unchecks the other through their group, so both are silenced.
        const QSignalBlocker still1(wiederholung_);
        const QSignalBlocker still2(einmalig_);
        (_localLadeKlimaKonfig->wiederholungLadeprogramm ? wiederholung_ : einmalig_)
            ->setChecked(true);
    }
    const QSignalBlocker still(datumSchalter_);
    datumSchalter_->setChecked(_localConfig->datumAnzeigeLaden);
    // Hiding the picker leaves the programme time in the working copy as it is.
    datumZeit_->setVisible(_localConfig->datumAnzeigeLaden);
}

void FormLadeprogramm::zurueck() {
    // Returns while the saving may still be running; the screen closes only at the end of
    // verlassen().
    ohneWarten(verlassen());
}

QCoro::Task<> FormLadeprogramm::verlassen() {
    // A second press on back during the saving ends here, so the changes are not started twice and
    // the screen is not closed twice.
    if (verlaesst_) {
        co_return;
    }
    verlaesst_ = true;
    // The screen may be destroyed during one of the waits below. After them only this guarded
    // pointer and local values are used, no members.
    QPointer<FormLadeprogramm> selbst(this);

    // Each record takes the fields the user changed; whether there are any
    // does not depend on the record as it is now.
    const auto configUebernehmen = [vorher = configVorher_, neu = *_localConfig](Config& config) {
        bool geaendert = false;
        for (auto feld :
             {&Config::ladebegrenzung, &Config::ladebegrenzungB1, &Config::ladebegrenzungB2,
              &Config::ladebegrenzungB3, &Config::ladebegrenzungB4, &Config::ladebegrenzungB5,
              &Config::ladebegrenzungB6, &Config::beendenXAm}) {
            // The operator |= evaluates its right side each time. A short-circuiting || would skip
            // the remaining fields after the first changed one.
            geaendert |= uebernimm(config, vorher, neu, feld);
        }
        for (auto feld : {&Config::ladestartImmerAktiv, &Config::ladegrenzeImmerAktiv,
                          &Config::app100PAbschaltung, &Config::datumAnzeigeLaden}) {
            geaendert |= uebernimm(config, vorher, neu, feld);
        }
        return geaendert;
    };
    const auto lkkUebernehmen = [vorher = ladeKlimaKonfigVorher_,
                                 neu = *_localLadeKlimaKonfig](LadeKlimaKonfig& lkk) {
        bool geaendert = false;
        // The kind and its time are one choice: taking only one of them over
        // a programme set elsewhere meanwhile would make one nobody chose.
        if (neu.ladeProgrammArt != vorher.ladeProgrammArt ||
            neu.ladenDatumZeit != vorher.ladenDatumZeit) {
            // If the user changed only the kind, the time from the working copy is still written
            // along with it, and the other way round.
            lkk.ladeProgrammArt = neu.ladeProgrammArt;
            lkk.ladenDatumZeit = neu.ladenDatumZeit;
            geaendert = true;
        }
        for (auto feld :
             {&LadeKlimaKonfig::wiederholungLadeprogramm, &LadeKlimaKonfig::externErlaubt}) {
            geaendert |= uebernimm(lkk, vorher, neu, feld);
        }
        return geaendert;
    };
    const Stand stand = aktuellerStand();
    // The functions run on throwaway copies first, just to learn whether there is anything to
    // save. An untouched record is then not changed at all.
    Config configProbe = *stand.config;
    LadeKlimaKonfig lkkProbe = *stand.ladeKlimaKonfig;
    const bool configNeu = configUebernehmen(configProbe);
    const bool lkkNeu = lkkUebernehmen(lkkProbe);

    Programmlauf& lauf = Programmlauf::aktuell();
    if (configNeu) {
        QCoro::Task<Befehlsausgang> gespeichert = lauf.aendere<Config>(configUebernehmen);
        // The second record is started only once this wait is over. The outcome is not looked at,
        // so the screen closes in either case.
        co_await std::move(gespeichert);
    }
    if (lkkNeu) {
        QCoro::Task<Befehlsausgang> gespeichert = lauf.aendere<LadeKlimaKonfig>(lkkUebernehmen);
        co_await std::move(gespeichert);
    }
    if (selbst) {
        // The caller gets true as soon as the user changed a field in at least one record, and
        // false if both were left alone.
        selbst->schliessen(configNeu || lkkNeu);
    }
}
