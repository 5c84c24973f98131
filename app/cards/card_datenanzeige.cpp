/*
 * Draws the status card: times of query and contact, plug and charge state, and a block with the
 * car's position and a map button. `neuZeichnen` throws the upper rows away and builds them anew,
 * but only sets new texts in the position block made by the constructor. It also stores the map
 * address, which the button opens on a click. `pluginText`, `chargeText` and `letzterKontaktColor`
 * turn the records into what the rows show.
 */
#include "cards/card_datenanzeige.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "cards/empfangen.h"
#include "cards/positionsanzeige.h"
#include "control/ladezeit.h"
#include "core/datumzeit.h"
#include "cycle/stand.h"
#include "kit/farben.h"
#include "kit/urloeffner.h"
#include "l10n/localization_extension.h"

namespace {

QString datum(const QDateTime& zeit) {
    return datumzeit::format(zeit, datumzeit::datum);
}

}  // namespace

CardDatenanzeige::CardDatenanzeige(QWidget* parent) : Karte(parent) {
    // Kept apart from the rows above: those are the card's fixed reading,
    // this block is built once and only its texts change.
    auto* ort = new QWidget(this);
    ort->setObjectName(QStringLiteral("position"));
    auto* layout = new QVBoxLayout(ort);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    // Empty texts hold the two fields of each row; `neuZeichnen` fills them by index, 0 for the
    // caption and 1 for the value.
    koordinaten_ = new KartenZeile({QString(), QString()}, ort);
    fixZeit_ = new KartenZeile({QString(), QString()}, ort);
    layout->addWidget(koordinaten_);
    layout->addWidget(fixZeit_);
    kartenKnopf_ = new QPushButton(ort);
    kartenKnopf_->setObjectName(QStringLiteral("kartenKnopf"));
    auto* knopfZeile = new QHBoxLayout;
    knopfZeile->addStretch(1);
    knopfZeile->addWidget(kartenKnopf_);
    layout->addLayout(knopfZeile);
    aussen()->addWidget(ort);
    // The address is read at the click, not when connecting, so the button opens the position
    // drawn last.
    connect(kartenKnopf_, &QPushButton::clicked, this, [this] {
        if (kartenAdresse_.isValid()) {
            urlOeffner::oeffnen(kartenAdresse_);
        }
    });
    neuZeichnen();
}

QList<QStringList> CardDatenanzeige::positionsZeilen() const {
    return {koordinaten_->texte(), fixZeit_->texte()};
}

// Status 3 alone does not settle the matter and must be tested before the range from 1 upwards,
// which would swallow it. It counts as connected while charging, as not connected if
// `plugin3Fehler` is set, and otherwise as undeterminable. Of the rest, 1 or 2 gives connected, 0
// not connected, -1 an error, and -2 unknown.
QString CardDatenanzeige::pluginText(int plugStatus) const {
    const auto& sp = LocalizationExtension::sp(this);
    if (plugStatus == 3) {
        if (aktuellerStand().ladeKlimaKonfig->charging) {
            return sp.angeschlossen();
        }
        return aktuellerStand().arbeitsdaten->plugin3Fehler ? sp.nichtAngeschlossen()
                                                            : sp.kannNichtBestimmtWerden();
    }
    if (plugStatus >= 1) {
        return sp.angeschlossen();
    }
    if (plugStatus == 0) {
        return sp.nichtAngeschlossen();
    }
    return plugStatus == -1 ? sp.fehler() : sp.unbekannt();
}

// The charging state decides which of the two command values counts. While charging, a
// `befehlLadenStopp` of 2 gives the text for a stop sent, with "2" in it; when not charging, only
// `befehlLadenSart` is looked at. With 0 the plain state is shown.
QString CardDatenanzeige::chargeText() const {
    const auto& sp = LocalizationExtension::sp(this);
    const Arbeitsdaten& a = *aktuellerStand().arbeitsdaten;
    if (aktuellerStand().ladeKlimaKonfig->charging) {
        return a.befehlLadenStopp == 0 ? sp.wirdGeladen()
                                       : sp.ladenStopGesendet(QString::number(a.befehlLadenStopp));
    }
    return a.befehlLadenSart == 0 ? sp.wirdNichtGeladen()
                                  : sp.ladebefehlGesendet(QString::number(a.befehlLadenSart));
}

QColor CardDatenanzeige::letzterKontaktColor() const {
    // Red as far as it reads on the card, on a light theme and on a dark one.
    return aktuellerStand().arbeitsdaten->batteryHoleFehler
               ? farben::lesbar(QColor(Qt::red), palette().color(QPalette::Base))
               : palette().color(QPalette::WindowText);
}

void CardDatenanzeige::neuZeichnen() {
    const auto& sp = LocalizationExtension::sp(this);
    const LadeKlimaKonfig& k = *aktuellerStand().ladeKlimaKonfig;
    const BatteryStatus& b = aktuellerStand().autoInfos->batteryStatus;

    setzeUeberschrift(sp.daten());
    leereZeilen();
    // Without a proxy both rows are left out, not shown as unknown.
    if (aktuellerStand().configProxyServer->proxyBenutzen) {
        zeileAnzeigen(sp.letzteAbfrageProxy(),
                      datum(aktuellerStand().lokaleDaten->letzteProxyAbfrage));
        zeileAnzeigen(QStringLiteral("Nächste Abfrage DS:"), datum(NaechsteDaciaAbfrage()));
    }
    // Before the first report of the car the records hold their defaults,
    // which are no readings: those rows say so.
    const Stand stand = aktuellerStand();
    const bool erhalten = empfangen::fahrzeugdaten(stand);
    const QString& u = empfangen::kUnbekannt;
    // Query and vehicle data are checked separately, so the time of a query can stand here while
    // the rows below still say unknown.
    zeileAnzeigen(sp.letzteAbfrageDS(), empfangen::abfrage(stand) ? datum(k.letzteAbfrage) : u);
    KartenZeile* kontakt =
        zeileAnzeigen(sp.letzterKontaktDS(), erhalten ? datum(k.letzterKontakt) : u);
    // Each redraw creates this row afresh, so the colour has to be set again every time. Only the
    // value, field 1, takes it; the caption keeps its own.
    QPalette farbe = kontakt->feld(1)->palette();
    farbe.setColor(QPalette::WindowText, letzterKontaktColor());
    kontakt->feld(1)->setPalette(farbe);
    // The timestamp is converted to local time before it is formatted, so that it reads as the
    // car's report in the user's time zone.
    zeileAnzeigen(sp.letzteAenderung(), erhalten ? datum(b.timestamp.toLocalTime()) : u);
    if (erhalten) {
        // The third field shows the raw status number next to the text, which helps to tell apart
        // the values that share one wording.
        zeileAnzeigen3(sp.stecker(), pluginText(b.plugStatus), QString::number(b.plugStatus));
        zeileAnzeigen(sp.ladestatus(), chargeText());
    } else {
        zeileAnzeigen3(sp.stecker(), u, QString());
        zeileAnzeigen(sp.ladestatus(), u);
    }

    const Location& ort = aktuellerStand().autoInfos->location;
    koordinaten_->feld(0)->setText(sp.position());
    koordinaten_->feld(1)->setText(positionsanzeige::koordinatenText(ort, sp));
    fixZeit_->feld(0)->setText(sp.positionVom());
    fixZeit_->feld(1)->setText(positionsanzeige::zeitText(ort, sp));
    kartenAdresse_ = positionsanzeige::kartenAdresse(ort);
    kartenKnopf_->setText(sp.aufKarteZeigen());
    // An invalid address disables the button; the click handler checks the same condition again.
    kartenKnopf_->setEnabled(kartenAdresse_.isValid());
    kartenKnopf_->setToolTip(kartenAdresse_.toString());
}
